// The program search: real searches through temporary directories along PATH under both
// conventions (the Windows one reaches real files, its backslashes taken as '/'), and the
// order of the candidates for the literal drive-letter names that cannot exist here.
#include "Tovak/Tovak.h"
#include "internal/paths_internal.h"

#include "rtl/Convention.h"
#include "test_support/current_dir_scope.h"
#include "test_support/env_scope.h"
#include "test_support/temp_dir.h"
#include "vcl/Dialogs.h"
#include "win32/windows.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using rtl::ConventionScope;
using rtl::PathConvention;
using test_support::CurrentDirScope;
using test_support::EnvScope;
using test_support::TempDir;

// Answers GetVersionExA with a chosen major version for the life of the scope.
class ReportedVersion {
public:
    // Sets the major version that GetVersionExA reports; the destructor puts back 0.
    explicit ReportedVersion(int major) { win32::SetReportedMajorVersion(major); }
    ~ReportedVersion() { win32::SetReportedMajorVersion(0); }
};

// Drive-letter directories cannot be made on this host, so their order is checked on the
// candidate list that x_in_path walks.
TEST(ProgramCandidates, DirectoryOrderOuterExtensionOrderInnerUnderWindows) {
    // The current directory ".\\" comes first, then each PATH entry with its quotes removed.
    // Inside each directory the extensions run .com, .exe, .bat, .cmd. Major 5 includes .cmd and
    // major 4 drops it.
    ConventionScope windows(PathConvention::Windows);
    EnvScope path("PATH");
    path.set("C:\\bin;\"C:\\Program Files\\x\"");
    {
        ReportedVersion xp(5);
        const std::vector<std::string> expected{".\\tool.com",
                                                ".\\tool.exe",
                                                ".\\tool.bat",
                                                ".\\tool.cmd",
                                                "C:\\bin\\tool.com",
                                                "C:\\bin\\tool.exe",
                                                "C:\\bin\\tool.bat",
                                                "C:\\bin\\tool.cmd",
                                                "C:\\Program Files\\x\\tool.com",
                                                "C:\\Program Files\\x\\tool.exe",
                                                "C:\\Program Files\\x\\tool.bat",
                                                "C:\\Program Files\\x\\tool.cmd"};
        EXPECT_EQ(Tovak::detail::program_candidates("tool"), expected);
    }
    ReportedVersion nt4(4);
    const std::vector<std::string> without_cmd{".\\tool.com",
                                               ".\\tool.exe",
                                               ".\\tool.bat",
                                               "C:\\bin\\tool.com",
                                               "C:\\bin\\tool.exe",
                                               "C:\\bin\\tool.bat",
                                               "C:\\Program Files\\x\\tool.com",
                                               "C:\\Program Files\\x\\tool.exe",
                                               "C:\\Program Files\\x\\tool.bat"};
    EXPECT_EQ(Tovak::detail::program_candidates("tool"), without_cmd);
}

// A trailing full stop, as in "prog.", counts as an extension, so no extensions are added. In
// "a.b\\prog" the stop lies before the last separator, so all four are tried, with the sub-path
// kept behind each directory.
TEST(ProgramCandidates, ANameWithAnExtensionIsTriedOnlyAsItIs) {
    ConventionScope windows(PathConvention::Windows);
    ReportedVersion xp(5);
    EnvScope path("PATH");
    path.set("C:\\bin");
    struct Case {
        std::string name;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"tool.old", {".\\tool.old", "C:\\bin\\tool.old"}},
        {"prog.", {".\\prog.", "C:\\bin\\prog."}},
        // A full stop before the last separator is no extension.
        {"a.b\\prog",
         {".\\a.b\\prog.com", ".\\a.b\\prog.exe", ".\\a.b\\prog.bat", ".\\a.b\\prog.cmd", "C:\\bin\\a.b\\prog.com",
          "C:\\bin\\a.b\\prog.exe", "C:\\bin\\a.b\\prog.bat", "C:\\bin\\a.b\\prog.cmd"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tovak::detail::program_candidates(c.name), c.expected) << c.name;
}

// No ConventionScope is set, so the host's convention applies. No extension is added, and the
// empty entry between the colons gives no candidate.
TEST(ProgramCandidates, OnlyTheBareNameUnderPosix) {
    EnvScope path("PATH");
    path.set("/opt/a::/opt/b");
    EXPECT_EQ(Tovak::detail::program_candidates("tool"),
              (std::vector<std::string>{"./tool", "/opt/a/tool", "/opt/b/tool"}));
}

// A working directory and a few PATH directories, all temporary; PATH and the current
// directory come back afterwards.
class ProgramSearch : public ::testing::Test {
protected:
    // The members are built first: saved_cwd_ records the starting directory before this body
    // moves into cwd_. They are destroyed in reverse, so PATH and the directory come back before
    // root_ removes the tree.
    ProgramSearch() {
        fs::create_directories(cwd_);
        fs::current_path(cwd_);
    }
    std::string dir(const std::string& name) const { return (root_.path() / name).string(); }
    // Makes `name` in the directory `in` ("cwd" for the current one); the full name.
    std::string make(const std::string& in, const std::string& name) const {
        // "cwd" lands in the current directory because cwd_ is root/cwd.
        return root_.write(in + "/" + name, "#!/bin/sh\n");
    }
    // Uses the list separator of the convention active at the time of the call, so the Windows
    // fixture gets its own.
    void set_path(const std::vector<std::string>& directories) const {
        std::string value;
        for (std::size_t i = 0; i < directories.size(); ++i) {
            if (i) value += rtl::PathListSeparator();
            value += directories[i];
        }
        path_.set(value);
    }

    TempDir root_;
    fs::path cwd_ = root_.path() / "cwd";
    CurrentDirScope saved_cwd_;
    EnvScope path_{"PATH"};
};

// The copy in the current directory comes back relative, as "./tool".
TEST_F(ProgramSearch, CurrentDirectoryBeatsPath) {
    make("cwd", "tool");
    make("bin", "tool");
    set_path({dir("bin")});
    EXPECT_EQ(Tovak::x_in_path("tool", false), "./tool");
}

// The empty entries and the missing directory are passed over, so bin2, listed before bin1, wins
// with its full name.
TEST_F(ProgramSearch, PathEntriesInTheirOrderEmptyOnesSkipped) {
    make("bin1", "tool");
    const std::string second = make("bin2", "tool");
    set_path({"", dir("missing"), dir("bin2"), "", dir("bin1")});
    EXPECT_EQ(Tovak::x_in_path("tool", false), second);
}

// The directory "tool" in the current directory is skipped, so the file in bin is found.
TEST_F(ProgramSearch, ADirectoryIsNoProgram) {
    fs::create_directories(cwd_ / "tool");
    const std::string file = make("bin", "tool");
    set_path({dir("bin")});
    EXPECT_EQ(Tovak::x_in_path("tool", false), file);
}

// The blank in "my tools" makes the result quoted.
TEST_F(ProgramSearch, AFoundNameWithABlankComesBackQuoted) {
    const std::string file = make("my tools", "tool");
    set_path({dir("my tools")});
    EXPECT_EQ(Tovak::x_in_path("tool", false), "\"" + file + "\"");
}

// A name found nowhere comes back exactly as given, with no quotes even when it holds a blank.
TEST_F(ProgramSearch, ANameFoundNowhereComesBackUnchanged) {
    set_path({dir("bin")});
    for (const char* name : {"tool", "sub/tool", "my tool", "/no/such/tool"})
        EXPECT_EQ(Tovak::x_in_path(name, false), name);
}

// The given full name exists, so it wins over the copy in the current directory and stays unquoted
// despite its blank.
TEST_F(ProgramSearch, AnExistingNameWithAPathIsTakenAsItIsNeverQuoted) {
    const std::string file = make("my tools", "tool");
    make("cwd", "tool");
    set_path({});
    EXPECT_EQ(Tovak::x_in_path(file, false), file);
}

// "sub/tool" does not exist under the current directory, so it is tried behind each PATH
// directory.
TEST_F(ProgramSearch, AMissingNameWithAPathIsSearchedBehindEachDirectory) {
    const std::string file = make("bin", "sub/tool");
    set_path({dir("bin")});
    EXPECT_EQ(Tovak::x_in_path("sub/tool", false), file);
}

TEST_F(ProgramSearch, VerboseShowsTheFoundNameUnquoted) {
    const std::string file = make("my tools", "tool");
    set_path({dir("my tools")});
    vcl::ScriptedPresenter presenter;
    vcl::PresenterScope scope(presenter);
    // The result is quoted, while the box shows the same name without quotes.
    EXPECT_EQ(Tovak::x_in_path("tool", true), "\"" + file + "\"");
    ASSERT_EQ(presenter.Dialogs().size(), 1u);
    EXPECT_EQ(presenter.Last().text, "x_in_path: " + file);
    EXPECT_EQ(presenter.Last().type, vcl::mtInformation);
    // Nothing is reported for a name found nowhere, nor for one taken as it is.
    presenter.Clear();
    EXPECT_EQ(Tovak::x_in_path("missing", true), "missing");
    EXPECT_EQ(Tovak::x_in_path(file, true), file);
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(ProgramSearch, FindsTheHostShellAlongTheRealPath) {
    // Uses whatever PATH the test process started with, or "/usr/bin:/bin" when it has none.
    path_.set(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    const std::string sh = Tovak::x_in_path("sh", false);
    ASSERT_NE(sh, "sh") << "no sh along PATH";
    EXPECT_EQ(fs::path(sh).filename(), "sh");
    EXPECT_TRUE(fs::exists(sh));
}

TEST_F(ProgramSearch, CheckpathIsFalseOnlyForBatchExtensions) {
    make("cwd", "prog.cmd");
    make("cwd", "plain");
    make("bin", "tool");
    make("bin", "tool.exe");
    make("my tools", "run.bat");
    set_path({dir("bin"), dir("my tools")});
    struct Case {
        std::string name;
        bool runnable;
    };
    // Batch extensions count in any case (".BAT", ".CmD"). Only the last extension decides, so
    // "a.bat.txt" and "a.batch" are runnable.
    const std::vector<Case> cases{
        {"run.bat", false},      // found: the quotes around its blank directory are not its extension
        {"missing.BAT", false},  // found nowhere: the name's own extension decides
        {"x.CmD", false},       {"prog.cmd", false}, {"tool", true},      {"tool.exe", true},
        {"missing", true},      {"plain", true},     {"a.bat.txt", true}, {"a.batch", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Tovak::checkpath(c.name, false), c.runnable) << c.name;
}

// Under the Windows convention names join with backslashes, which this host takes as '/'.
class WindowsProgramSearch : public ProgramSearch {
protected:
    // The prefix x_in_path puts before a name it finds in that directory under the Windows
    // convention.
    std::string windows_dir(const std::string& name) const { return dir(name) + "\\"; }

    // Built after the base members and destroyed before them, so the Windows convention and major
    // version 5 hold for the whole test.
    rtl::ConventionScope windows_{rtl::PathConvention::Windows};
    ReportedVersion version_{5};
};

// The .exe comes earlier in the extension order, yet the current directory's .bat wins:
// directories form the outer loop.
TEST_F(WindowsProgramSearch, DirectoryOrderBeatsExtensionOrder) {
    make("cwd", "tool.bat");
    make("bin", "tool.exe");
    set_path({dir("bin")});
    EXPECT_EQ(Tovak::x_in_path("tool", false), ".\\tool.bat");
}

// With all four present .com wins; removing each winner in turn gives .exe, .bat, .cmd, and
// finally the bare name unchanged.
TEST_F(WindowsProgramSearch, ExtensionsComeInTheOrderComExeBatCmd) {
    const std::vector<std::string> order{".com", ".exe", ".bat", ".cmd"};
    set_path({dir("bin")});
    for (const std::string& extension : order) make("bin", "tool" + extension);
    // Remove the winner each time: the next extension in the order takes its place.
    for (const std::string& extension : order) {
        EXPECT_EQ(Tovak::x_in_path("tool", false), windows_dir("bin") + "tool" + extension);
        fs::remove(root_.path() / "bin" / ("tool" + extension));
    }
    EXPECT_EQ(Tovak::x_in_path("tool", false), "tool");
}

// With major 4, .cmd is no longer tried, so the search finds nothing and gives the name back.
TEST_F(WindowsProgramSearch, CmdCountsOnlyOnSystemsOfMajorVersion5OrLater) {
    make("bin", "tool.cmd");
    set_path({dir("bin")});
    EXPECT_EQ(Tovak::x_in_path("tool", false), windows_dir("bin") + "tool.cmd");
    ReportedVersion nt4(4);
    EXPECT_EQ(Tovak::x_in_path("tool", false), "tool");
}

// "tool.old" already has an extension, so "tool.old.exe" is never tried until "tool.old" itself
// exists.
TEST_F(WindowsProgramSearch, ANameWithAnExtensionIsTriedOnlyWithIt) {
    make("bin", "tool.old.exe");
    set_path({dir("bin")});
    EXPECT_EQ(Tovak::x_in_path("tool.old", false), "tool.old");
    make("bin", "tool.old");
    EXPECT_EQ(Tovak::x_in_path("tool.old", false), windows_dir("bin") + "tool.old");
}

TEST_F(WindowsProgramSearch, AFoundNameWithABlankIsQuotedAnExistingFullNameIsNot) {
    make("my tools", "tool.exe");
    set_path({dir("my tools")});
    const std::string found = windows_dir("my tools") + "tool.exe";
    EXPECT_EQ(Tovak::x_in_path("tool", false), "\"" + found + "\"");
    EXPECT_EQ(Tovak::x_in_path(found, false), found);
}

// "run" resolves to run.bat and is therefore not runnable. "missing" is found nowhere and has no
// extension, so it is runnable.
TEST_F(WindowsProgramSearch, CheckpathSeesTheExtensionOfTheFoundName) {
    make("my tools", "run.bat");
    make("bin", "tool.exe");
    set_path({dir("bin"), dir("my tools")});
    struct Case {
        std::string name;
        bool runnable;
    };
    const std::vector<Case> cases{{"run", false}, {"tool", true}, {"run.BAT", false}, {"missing", true}};
    for (const Case& c : cases) EXPECT_EQ(Tovak::checkpath(c.name, false), c.runnable) << c.name;
}

// Unlike isbatch, checkpath counts .cmd as batch on systems of every version.
TEST_F(WindowsProgramSearch, CheckpathCountsCmdAsBatchBelowMajorVersion5Too) {
    make("cwd", "prog.cmd");
    set_path({dir("bin")});
    // Both a file in the current directory and a name found nowhere give false at majors 3 to 6.
    for (const int major : {3, 4, 5, 6}) {
        ReportedVersion version(major);
        EXPECT_FALSE(Tovak::checkpath("prog.cmd", false)) << "major " << major;
        EXPECT_FALSE(Tovak::checkpath("missing.CMD", false)) << "major " << major;
    }
}

}  // namespace
