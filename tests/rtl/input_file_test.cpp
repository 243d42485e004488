/*
 * Tests the helpers that hand files to child commands. OpenRegularFile and ReadRegularFile accept
 * a name only when it is a regular file, and refuse a link, FIFO, directory, missing name or empty
 * name. DescriptorHolding gives a descriptor that reads a byte string back from its start, and
 * CommandProcess takes such a descriptor as a command's standard input. ReplaceFile puts new
 * contents at a name without following a link there. UniqueFd carries each descriptor and tests
 * false when nothing was opened.
 */
#include "rtl/InputFile.h"

#include "rtl/Command.h"
#include "test_support/current_dir_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Reads until read returns 0 at the end or a negative value on error, so a failed read simply ends
// the string early.
std::string read_all(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

TEST(OpenRegularFile, OpensOnlyARegularFileAndNeverThroughALinkOrOnAFifo) {
    TempDir dir;
    write_file(dir.path() / "plain.in", "3\n4\n");
    write_file(dir.path() / "target", "through the link\n");
    fs::create_symlink(dir.path() / "target", dir.path() / "link.in");
    fs::create_symlink(dir.path() / "missing", dir.path() / "dangling.in");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.in").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "dir.in");
    struct Case {
        const char* name;
        bool opens;
    };
    for (const Case c : {Case{"plain.in", true}, Case{"link.in", false}, Case{"dangling.in", false},
                         Case{"fifo.in", false}, Case{"dir.in", false}, Case{"missing.in", false}, Case{"", false}}) {
        SCOPED_TRACE(c.name);
        // The empty case passes an empty name rather than the directory's own path.
        const std::string name = c.name[0] == '\0' ? std::string() : (dir.path() / c.name).string();
        const rtl::UniqueFd fd = rtl::OpenRegularFile(name);
        // ASSERT stops the test on a mismatch, because the lines below would use the descriptor.
        ASSERT_EQ(static_cast<bool>(fd), c.opens);
        // ReadRegularFile must refuse exactly the names OpenRegularFile refuses.
        EXPECT_EQ(rtl::ReadRegularFile(name).has_value(), c.opens);
        if (!c.opens) continue;
        EXPECT_EQ(::fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0) << "a reader of it may block as usual";
        EXPECT_NE(::fcntl(fd.Get(), F_GETFD) & FD_CLOEXEC, 0) << "no other program inherits it by accident";
        // The descriptor starts at offset 0, so the whole file comes back.
        EXPECT_EQ(read_all(fd.Get()), "3\n4\n");
        EXPECT_EQ(rtl::ReadRegularFile(name), "3\n4\n");
    }
}

TEST(DescriptorHolding, ReadsTheBytesBackFromTheStart) {
    // One MiB with a zero byte inside checks that large contents and zero bytes come back whole.
    std::string big(1 << 20, 'x');
    big[12345] = '\0';
    // The empty string must still give a valid descriptor, one that reads nothing.
    for (const std::string& bytes : {std::string(), std::string("q\n"), big}) {
        const rtl::UniqueFd fd = rtl::DescriptorHolding(bytes);
        ASSERT_TRUE(fd);
        EXPECT_EQ(read_all(fd.Get()), bytes);
    }
}

TEST(CommandProcess, ReadsTheGivenStandardInputElseNothing) {
    TempDir dir;
    // Commands run in the temporary directory, so the files given and none are made there.
    test_support::CurrentDirScope cwd(dir.path());
    {
        // The inner block waits for the first command and closes this descriptor before the second
        // command starts.
        const rtl::UniqueFd input = rtl::DescriptorHolding("typed\nlines\n");
        rtl::CommandProcess process;
        rtl::CommandOptions options;
        options.standard_input = input.Get();
        ASSERT_TRUE(process.Start("cat > given", options));
        EXPECT_EQ(process.Wait(), 0);
    }
    rtl::CommandProcess process;
    // Without standard_input set, the command reads nothing, so cat writes an empty file.
    ASSERT_TRUE(process.Start("cat > none"));
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_EQ(read_file(dir.path() / "given"), "typed\nlines\n");
    EXPECT_EQ(read_file(dir.path() / "none"), "");
}

TEST(ReplaceFile, WritesANewFileInPlaceOfWhatHadTheNameAndNeverFollowsALink) {
    TempDir dir;
    TempDir elsewhere;
    const fs::path outside = elsewhere.path() / "precious";
    write_file(outside, "keep me\n");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> arrange;
    };
    const std::vector<Case> cases{
        {"no file yet", [](const fs::path&) {}},
        {"an older file", [](const fs::path& name) { write_file(name, "older, and longer than the new text\n"); }},
        {"a link to a file elsewhere", [&](const fs::path& name) { fs::create_symlink(outside, name); }},
        {"a dangling link", [&](const fs::path& name) { fs::create_symlink(elsewhere.path() / "none", name); }},
    };
    // Sets a known umask so the mode check below does not depend on the runner's, and keeps the
    // old mask to put back after the loop.
    const mode_t mask = ::umask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path name = dir.path() / (std::string(c.what) + ".in");
        c.arrange(name);
        // error starts non-empty, so success must clear it.
        std::string error = "left over";
        ASSERT_TRUE(rtl::ReplaceFile(name.string(), "5\n6\n", error)) << error;
        EXPECT_EQ(error, "");
        // symlink_status looks at the name itself, so a link left in place would fail here even if
        // its target held the text.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
        EXPECT_EQ(read_file(name), "5\n6\n");
        EXPECT_EQ(fs::status(name).permissions(), fs::perms{0640}) << "a new file's mode under the umask";
    }
    ::umask(mask);
    // The link's old target keeps its text, and the dangling link's target is never created, so
    // each write replaced the link rather than going through it.
    EXPECT_EQ(read_file(outside), "keep me\n");
    EXPECT_FALSE(fs::exists(elsewhere.path() / "none"));
    // Only the files themselves: no temporary file is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

TEST(ReplaceFile, WhatCannotBeReplacedStaysAsItWasWithTheReason) {
    TempDir dir;
    fs::create_directory(dir.path() / "taken.in");
    write_file(dir.path() / "taken.in" / "inside", "x");
    std::string error;
    // A non-empty directory at the name cannot be replaced: the call returns false, sets error,
    // and the directory survives.
    EXPECT_FALSE(rtl::ReplaceFile((dir.path() / "taken.in").string(), "text", error));
    EXPECT_NE(error, "");
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken.in"));
    // A missing parent directory fails too, and dir is left holding only taken.in.
    EXPECT_FALSE(rtl::ReplaceFile((dir.path() / "no-such-folder" / "x.in").string(), "text", error));
    EXPECT_NE(error, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "nothing left over";
}

}  // namespace
