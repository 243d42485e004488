/*
 * Checks how rtl::ProgramFileName picks the file the program reports as its own, by starting this
 * same test binary as a child that prints that name and exits before any test runs. A UserFolder
 * builds a private folder holding a symlink to the binary and a link record naming it. Each test
 * changes one piece of that setup (record content, permissions, ownership) and compares the
 * child's report with either the link path or the canonical binary path. A last test round-trips
 * FormatLinkRecord and ParseLinkRecord and checks which entries they drop.
 */
#include "rtl/Program.h"

#include "test_support/child_process.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A child started with TAMAREL_PROGRAM_CHILD says what it takes for its own file, and ends.
[[maybe_unused]] const bool child_ran = [] {
    // Runs during static initialization, before the test runner starts, so a child launched with
    // this variable never reaches any test; without the variable the lambda returns false and the
    // tests run as usual.
    if (std::getenv("TAMAREL_PROGRAM_CHILD") == nullptr) return false;
    const std::string line = rtl::ProgramFileName() + "\n";
    // Writes straight to descriptor 1 rather than through a stream, because _Exit below ends the
    // process without flushing stdio buffers; the result is ignored.
    [[maybe_unused]] const ssize_t written = ::write(1, line.data(), line.size());
    std::_Exit(0);
}();

// The binary's real path with every symlink resolved, which is the expected answer whenever the
// link is not accepted.
fs::path real_program() { return fs::canonical(test_support::self_program()); }

// This test program started by `path` (from `cwd`, when given): the program file it reports.
std::string reported(const std::string& path, const fs::path& cwd = {}) {
    // The filter -* excludes every test, so the child would run nothing even if it did not exit
    // early; its stdin comes from /dev/null.
    test_support::ChildProcess child(
        {path, "--gtest_filter=-*"},
        {.env = {"TAMAREL_PROGRAM_CHILD=1"}, .cwd = cwd, .input = test_support::Stream::file("/dev/null")});
    // Reads the one line the child prints, then checks its exit code, so a child that failed shows
    // up as a failure and not only as a wrong name.
    std::string line = child.line();
    EXPECT_EQ(child.wait(), 0);
    return line;
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A user's program folder as the launcher makes it: mode 0700, a link named Tamarel to this very
// program, and the record of it.
struct UserFolder {
    test_support::TempDir temp;
    // Members initialize in declaration order, so temp exists before folder, link and record are
    // built from its path.
    fs::path folder = temp.path() / "tamarel";
    fs::path link = folder / "Tamarel";
    fs::path record = folder / rtl::LinkRecordName;
    UserFolder() {
        fs::create_directory(folder);
        // owner_all with replace gives exactly mode 0700; the cases below loosen this to see the
        // link refused.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_symlink(real_program(), link);
        // The record pairs the name Tamarel with the binary's canonical path, which is the exact
        // match the accepted case needs.
        write_file(record, rtl::FormatLinkRecord({{"Tamarel", real_program().string()}}));
    }
};

TEST(ProgramFileName, TheLaunchersLinkIsTheProgramsFile) {
    UserFolder user;
    EXPECT_EQ(reported(user.link.string()), user.link.string());
    // When the child is started from inside the folder by a relative name, the report is still the
    // absolute link path.
    EXPECT_EQ(reported("./Tamarel", user.folder), user.link.string());  // a name relative to where it started
    // Run directly with no link involved, the binary's own path comes back.
    EXPECT_EQ(reported(real_program().string()), real_program().string());
}

// Any other link leads to the program's own file, as does a link in a folder that is not the
// user's alone or whose record does not name it just so.
TEST(ProgramFileName, AnyOtherLinkIsFollowed) {
    // Each case breaks one condition of an otherwise accepted folder, and a fresh UserFolder per
    // case keeps one change from leaking into the next.
    const std::vector<std::pair<std::string, std::function<void(UserFolder&)>>> cases{
        {"no record", [](UserFolder& u) { fs::remove(u.record); }},
        {"the record names another target",
         [](UserFolder& u) {
             write_file(u.record, rtl::FormatLinkRecord({{"Tamarel", "/usr/lib/tamarel/Tamarel"}}));
         }},
        {"the record names another link",
         [](UserFolder& u) {
             write_file(u.record, rtl::FormatLinkRecord({{"Other", real_program().string()}}));
         }},
        {"the record is of the older form", [](UserFolder& u) { write_file(u.record, "Tamarel\n"); }},
        {"the record is a link to a good one",
         [](UserFolder& u) {
             // Moves the good record out of the folder and leaves a symlink to it in its place, so
             // the content is sound but the record itself is a link.
             fs::rename(u.record, u.temp.path() / "record");
             fs::create_symlink(u.temp.path() / "record", u.record);
         }},
        {"others can write the folder", [](UserFolder& u) { fs::permissions(u.folder, fs::perms::all); }},
        {"others can write the folder above",
         [](UserFolder& u) { fs::permissions(u.temp.path(), fs::perms::all, fs::perm_options::replace); }},
    };
    for (const auto& [what, change] : cases) {
        // Labels any failure with the case's name, since every case expects the same result.
        SCOPED_TRACE(what);
        UserFolder user;
        change(user);
        // In every case the report falls back to the canonical binary path instead of the link.
        EXPECT_EQ(reported(user.link.string()), real_program().string());
    }
}

TEST(ProgramFileName, ALinkOrFolderOfAnotherUsersIsFollowed) {
    // Only root can change a file's owner, so the test is skipped for anyone else.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    // Any uid other than the test's own serves as the other user; the same number is also used as
    // the group.
    const uid_t other = 65534;
    const std::vector<std::pair<std::string, std::function<void(UserFolder&)>>> cases{
        {"the link", [&](UserFolder& u) { ASSERT_EQ(::lchown(u.link.c_str(), other, other), 0); }},
        {"the folder", [&](UserFolder& u) { ASSERT_EQ(::chown(u.folder.c_str(), other, other), 0); }},
        {"the record", [&](UserFolder& u) { ASSERT_EQ(::chown(u.record.c_str(), other, other), 0); }},
        {"the folder above", [&](UserFolder& u) { ASSERT_EQ(::chown(u.temp.path().c_str(), other, other), 0); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        UserFolder user;
        change(user);
        EXPECT_EQ(reported(user.link.string()), real_program().string());
    }
}

TEST(LinkRecord, ReadsBackWhatItWroteAndDropsAllButPlainNamesAndFullTargets) {
    const std::vector<rtl::RecordedLink> links{
        {"Tamarel", "/usr/lib/tamarel/Tamarel"}, {"two words.exe", "/opt/x/two words.exe"}, {"-dash", "/-dash"}};
    // A round trip returns the same list, including names with spaces, a dot suffix and a leading
    // dash.
    EXPECT_EQ(rtl::ParseLinkRecord(rtl::FormatLinkRecord(links)), links);

    const std::vector<rtl::RecordedLink> refused{{"../up", "/t"},
                                                 {"a/b", "/t"},
                                                 {"..", "/t"},
                                                 {".", "/t"},
                                                 {"", "/t"},
                                                 {"name", "relative"},
                                                 {"name", ""},
                                                 {"line\nbreak", "/t"},
                                                 {"name", "/line\nbreak"}};
    // The writer drops every refused entry: names that are empty, dot, dot-dot or hold a slash or
    // newline, and targets that are empty, relative or hold a newline. The output therefore equals
    // that of an empty list.
    EXPECT_EQ(rtl::FormatLinkRecord(refused), rtl::FormatLinkRecord({}));
    std::string text = rtl::FormatLinkRecord({});
    // Appends the refused pairs as raw name and target lines after the text an empty list formats
    // to, so the reader is tested for dropping them too, not only the writer.
    for (const auto& link : refused) text += link.name + "\n" + link.target + "\n";
    EXPECT_TRUE(rtl::ParseLinkRecord(text).empty());

    // The older form: bare names, no targets.
    EXPECT_EQ(rtl::ParseLinkRecord("Tamarel\n../../x\nnulstrip\n"),
              (std::vector<rtl::RecordedLink>{{"Tamarel", ""}, {"nulstrip", ""}}));
    // A last line cut short is no entry.
    EXPECT_EQ(
        rtl::ParseLinkRecord(rtl::FormatLinkRecord(links).substr(0, rtl::FormatLinkRecord({links[0]}).size() + 3)),
        (std::vector<rtl::RecordedLink>{links[0]}));
    // Empty input parses to no entries.
    EXPECT_TRUE(rtl::ParseLinkRecord("").empty());
}

}  // namespace
