// Directory names, the program and current directory, environment variables and the search
// path list, under both path conventions.
#include "Tovak/Tovak.h"
#include "internal/library_state.h"

#include "rtl/Convention.h"
#include "test_support/child_process.h"
#include "test_support/current_dir_scope.h"
#include "test_support/deep_directory.h"
#include "test_support/env_scope.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

namespace fs = std::filesystem;
using rtl::ConventionScope;
using rtl::PathConvention;
using test_support::CurrentDirScope;
using test_support::EnvScope;
using test_support::self_program;
using test_support::TempDir;

// An input text and what it should become.
struct TextCase {
    std::string in;
    std::string out;
};

// Copies the list entries in order, so that a whole list compares in one EXPECT_EQ.
std::vector<std::string> items(const rtl::TStringList& list) {
    std::vector<std::string> result;
    for (std::int32_t i = 0; i < list.Count(); ++i) result.push_back(list.Strings(i));
    return result;
}

// Exactly one separator of the active convention goes: "C:\\x\\\\" keeps one backslash, and a lone
// separator becomes empty. The other convention's separator stays, as "C:/x/" does under Windows.
TEST(Deslash, RemovesOneTrailingSeparatorOfTheConvention) {
    const std::vector<TextCase> windows{{"C:\\x\\", "C:\\x"}, {"C:\\x\\\\", "C:\\x\\"}, {"C:\\x", "C:\\x"}, {"", ""},
                                        {"\\", ""},           {"C:/x/", "C:/x/"}};
    const std::vector<TextCase> posix{{"/x/", "/x"}, {"/x//", "/x/"}, {"/", ""}, {"C:\\x\\", "C:\\x\\"}, {"", ""}};
    for (const auto& [convention, cases] :
         {std::pair{PathConvention::Windows, windows}, std::pair{PathConvention::Posix, posix}}) {
        ConventionScope scope(convention);
        for (const TextCase& c : cases) {
            std::string text = c.in;
            Tovak::deslash(text);
            EXPECT_EQ(text, c.out) << "deslash of '" << c.in << "'";
        }
    }
}

// The convention's separator is added unless the text already ends in it. Empty text becomes the
// separator alone, and "a/" gets a backslash under Windows because '/' is not its separator there.
TEST(Slash, EndsInExactlyTheSeparatorItHadOrOneMore) {
    const std::vector<TextCase> windows{{"C:\\x", "C:\\x\\"}, {"C:\\x\\", "C:\\x\\"}, {"C:\\x\\\\", "C:\\x\\\\"},
                                        {"", "\\"},           {"C:", "C:\\"},         {"a/", "a/\\"}};
    const std::vector<TextCase> posix{{"/x", "/x/"}, {"/x/", "/x/"}, {"", "/"}, {"C:\\x", "C:\\x/"}};
    for (const auto& [convention, cases] :
         {std::pair{PathConvention::Windows, windows}, std::pair{PathConvention::Posix, posix}}) {
        ConventionScope scope(convention);
        for (const TextCase& c : cases) {
            std::string text = c.in;
            Tovak::slash(text);
            EXPECT_EQ(text, c.out) << "slash of '" << c.in << "'";
        }
    }
}

// "a:b/c" is true under both conventions: under Windows because of its colon, under POSIX because
// of its slash. A backslash counts only under Windows.
TEST(Haspath, SeparatorOrUnderWindowsADriveColonAnywhere) {
    struct Case {
        std::string text;
        bool windows;
        bool posix;
    };
    const std::vector<Case> cases{
        {"prog.exe", false, false}, {"sub\\prog", true, false}, {"C:prog", true, false}, {"C:", true, false},
        {"sub/prog", false, true},  {"", false, false},         {"/abs", false, true},   {"a:b/c", true, true},
    };
    for (const Case& c : cases) {
        {
            ConventionScope scope(PathConvention::Windows);
            EXPECT_EQ(Tovak::haspath(c.text), c.windows) << "Windows: '" << c.text << "'";
        }
        ConventionScope scope(PathConvention::Posix);
        EXPECT_EQ(Tovak::haspath(c.text), c.posix) << "POSIX: '" << c.text << "'";
    }
}

// Takes the text after the convention's last separator and cuts it at its first full stop: "a.b.c"
// gives "a" and ".profile" gives "". Text before a non-separator survives, as "dir/" does under
// Windows and "C:" does under POSIX.
TEST(Extractname, FileNamePartCutBeforeItsFirstFullStop) {
    const std::vector<TextCase> windows{
        {"C:\\dir.d\\name.ext", "name"},  {"a.b.c", "a"},         {".profile", ""},     {"C:\\dir\\", ""},
        {"C:\\x.y\\prog.tar.gz", "prog"}, {"C:prog.exe", "prog"}, {"dir/a.b", "dir/a"}, {"", ""}};
    const std::vector<TextCase> posix{
        {"/dir.d/name.ext", "name"}, {"C:prog.exe", "C:prog"}, {"a\\b.c", "a\\b"}, {"/dir/", ""}};
    for (const auto& [convention, cases] :
         {std::pair{PathConvention::Windows, windows}, std::pair{PathConvention::Posix, posix}}) {
        ConventionScope scope(convention);
        for (const TextCase& c : cases) EXPECT_EQ(Tovak::extractname(c.in), c.out) << "extractname of '" << c.in << "'";
    }
}

// The cache is cleared so that pgmdir has to work out the directory: the parent of self_program()
// plus "/".
TEST(Pgmdir, IsTheProgramFilesDirectoryCachedForTheRun) {
    CurrentDirScope saved_cwd;
    Tovak::detail::program_directory.clear();
    const std::string expected = fs::path(self_program()).parent_path().string() + "/";
    EXPECT_EQ(Tovak::pgmdir(), expected);
    // A change of directory does not refresh it; only the cache answers from now on.
    TempDir elsewhere;
    fs::current_path(elsewhere.path());
    EXPECT_EQ(Tovak::pgmdir(), expected);
    // A value written straight into the cache comes back unchecked. The cache is then cleared so
    // later tests work it out again.
    Tovak::detail::program_directory = "/cached/";
    EXPECT_EQ(Tovak::pgmdir(), "/cached/");
    Tovak::detail::program_directory.clear();
}

// pgmdirize and cwdize put a directory in front of a bare name only.
TEST(PgmdirizeAndCwdize, PrefixOnlyNonEmptyNamesWithoutAPath) {
    CurrentDirScope saved_cwd;
    TempDir cwd;
    fs::current_path(cwd.path());
    // Filling the cache before the conventions switch makes both loops expect the same
    // program-directory prefix.
    Tovak::pgmdir();  // filled under the host's own convention
    struct Case {
        std::string name;
        bool prefixed;
    };
    // prefixed is true exactly for non-empty names without a path under that convention, matching
    // the Haspath cases: "C:data" has one under Windows but not under POSIX.
    const std::vector<Case> windows{
        {"data.txt", true}, {"sub\\data.txt", false}, {"", false}, {"C:data", false}, {"sub/data.txt", true}};
    const std::vector<Case> posix{
        {"data.txt", true}, {"sub/data.txt", false}, {"", false}, {"C:data", true}, {"a\\b", true}};
    for (const auto& [convention, cases] :
         {std::pair{PathConvention::Windows, windows}, std::pair{PathConvention::Posix, posix}}) {
        ConventionScope scope(convention);
        for (const Case& c : cases) {
            std::string program_side = c.name;
            Tovak::pgmdirize(program_side);
            EXPECT_EQ(program_side, c.prefixed ? Tovak::pgmdir() + c.name : c.name)
                << "pgmdirize of '" << c.name << "'";
            // The returning form must agree with the in-place one.
            EXPECT_EQ(Tovak::fpgmdirize(c.name), program_side);
            std::string current_side = c.name;
            Tovak::cwdize(current_side);
            EXPECT_EQ(current_side, c.prefixed ? Tovak::getCDslash() + c.name : c.name)
                << "cwdize of '" << c.name << "'";
        }
    }
    EXPECT_EQ(Tovak::getCDslash(), cwd.str() + "/");
}

// The current directory is removed while in use, so it cannot be read. getCDslash falls back to
// "/" alone, and cwdize then gives "/x".
TEST(GetCDslash, IsTheSeparatorAloneWhenTheDirectoryCannotBeRead) {
    CurrentDirScope saved_cwd;
    TempDir parent;
    const fs::path gone = parent.path() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    EXPECT_EQ(Tovak::getCDslash(), "/");
    std::string name = "x";
    Tovak::cwdize(name);
    EXPECT_EQ(name, "/x");
}

// The path is longer than PATH_MAX, yet it comes back whole with its slash instead of failing.
TEST(GetCDslash, ADirectoryLongerThanThePathLimitIsGivenWhole) {
    CurrentDirScope saved_cwd;
    TempDir parent;
    const test_support::DeepDirectory deep(parent.path());
    ASSERT_GT(deep.path().size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(Tovak::getCDslash(), deep.path() + "/");
    std::string name = "data.txt";
    Tovak::cwdize(name);
    EXPECT_EQ(name, deep.path() + "/data.txt");
}

// An unset variable and an empty one both give "". The '=', the ';' and all 5000 characters of a
// value survive.
TEST(WyxGetEnv, ReadsTheWholeValueAndGivesEmptyForAnUnsetVariable) {
    EnvScope variable("TOVAK_IO_VARIABLE");
    variable.unset();
    EXPECT_EQ(Tovak::WyxGetEnv("TOVAK_IO_VARIABLE"), "");
    for (const std::string& value : {std::string(), std::string("a=b;c"), std::string(5000, 'v')}) {
        variable.set(value);
        EXPECT_EQ(Tovak::WyxGetEnv("TOVAK_IO_VARIABLE"), value);
    }
}

// "TOVAK_IO_EQV=a" is the start of the entry "TOVAK_IO_EQV=a=b=c" itself, yet it names nothing,
// and neither does an empty name.
TEST(WyxGetEnv, ANameHoldingAnEqualsSignNamesNoVariable) {
    EnvScope variable("TOVAK_IO_EQV", "a=b=c");
    for (const std::string name : {"TOVAK_IO_EQV=a", "TOVAK_IO_EQV=", "TOVAK_IO_EQV=a=b", "=", ""})
        EXPECT_EQ(Tovak::WyxGetEnv(name), "") << name;
    EXPECT_EQ(Tovak::WyxGetEnv("TOVAK_IO_EQV"), "a=b=c");
}

// Under POSIX, "C:\\bin;D:\\x" splits only at colons, into "C", "\\bin;D" and "\\x", each of which
// gets "/". Duplicates stay, and "." always leads.
TEST(Pathlist, CurrentDirectoryFirstThenEveryNonEmptyPathEntryUnquotedAndSlashed) {
    struct Case {
        std::optional<std::string> path;
        std::vector<std::string> expected;
    };
    const std::vector<Case> windows{
        {"C:\\bin;;\"C:\\Program Files\\x\"", {".\\", "C:\\bin\\", "C:\\Program Files\\x\\"}},
        {std::nullopt, {".\\"}},
        {"", {".\\"}},
        {"C:\\a;C:\\a", {".\\", "C:\\a\\", "C:\\a\\"}},
        {";C:\\a\\;", {".\\", "C:\\a\\"}},
        // Blanks stay, and a separator inside quotes still separates.
        {" C:\\a ;\"C:\\b;c\"", {".\\", " C:\\a \\", "C:\\b\\", "c\\"}},
    };
    const std::vector<Case> posix{
        {"/usr/bin::/bin/:/", {"./", "/usr/bin/", "/bin/", "/"}},
        {"\"/opt/my tools\":/bin", {"./", "/opt/my tools/", "/bin/"}},
        {std::nullopt, {"./"}},
        {":", {"./"}},
        {"/a:/a", {"./", "/a/", "/a/"}},
        {"C:\\bin;D:\\x", {"./", "C/", "\\bin;D/", "\\x/"}},
    };
    // Saves PATH and puts it back after every case has set or unset it.
    EnvScope path("PATH");
    for (const auto& [convention, cases] :
         {std::pair{PathConvention::Windows, windows}, std::pair{PathConvention::Posix, posix}}) {
        ConventionScope scope(convention);
        for (const Case& c : cases) {
            if (c.path)
                path.set(*c.path);
            else
                path.unset();
            const auto list = Tovak::pathlist();
            EXPECT_EQ(items(*list), c.expected) << "PATH " << c.path.value_or("unset");
            EXPECT_FALSE(list->Sorted());
        }
    }
}

}  // namespace
