/*
 * Tests StampFile, which records what sits at a name without following a final link, and
 * WrittenBetween, which compares two such stamps to decide whether a regular file was written in
 * between. Each case stamps the name Std~ in a fresh directory, applies one action and stamps
 * again. Creating, emptying, rewriting or replacing the name with another regular file counts as
 * written. Leaving the file alone, reading it, removing it, or putting a link or a FIFO at the
 * name does not.
 */
#include "rtl/FileStamp.h"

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

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// What a run may do to its capture file, and whether the stamps tell that it wrote it.
TEST(WrittenBetween, TellsACreatedEmptiedOrRewrittenFileFromAnUntouchedOne) {
    struct Case {
        const char* what;
        bool exists_before;
        // act receives the full file name and does the one thing the case describes.
        std::function<void(const std::string&)> act;
        // The expected result of WrittenBetween for this case.
        bool written;
    };
    const std::vector<Case> cases = {
        {"untouched", true, [](const std::string&) {}, false},
        {"read only", true, [](const std::string& f) { read_file(f); }, false},
        {"created", false, [](const std::string& f) { write_file(f, "new"); }, true},
        {"created empty", false, [](const std::string& f) { write_file(f, ""); }, true},
        {"emptied and rewritten alike", true, [](const std::string& f) { write_file(f, "old output\n"); }, true},
        {"emptied only", true,
         [](const std::string& f) {
             // O_TRUNC empties the file without writing a byte; the size falls from 11 to 0, and
             // that must count as written.
             const int fd = ::open(f.c_str(), O_WRONLY | O_TRUNC);
             ::close(fd);
         },
         true},
        {"replaced by another file", true,
         [](const std::string& f) {
             // The new file is written under another name and renamed over f. The name then gets a
             // different inode with the same 11 bytes as before, so the size alone could not tell.
             write_file(f + ".new", "old output\n");
             std::filesystem::rename(f + ".new", f);
         },
         true},
        {"removed", true, [](const std::string& f) { std::filesystem::remove(f); }, false},
        {"never there", false, [](const std::string&) {}, false},
        // A link is not what a redirection writes, whatever it leads to.
        {"replaced by a link to a new file", true,
         [](const std::string& f) {
             // The link leads to a regular file with new content, but the stamp describes the link
             // at the name, so this does not count.
             write_file(f + ".elsewhere", "other output\n");
             std::filesystem::remove(f);
             std::filesystem::create_symlink(f + ".elsewhere", f);
         },
         false},
        {"a link made where none was", false,
         [](const std::string& f) { std::filesystem::create_symlink("/dev/zero", f); }, false},
        {"written through a link made before", false,
         [](const std::string& f) {
             // The link is made first, so the write lands in the target and the stamped name stays
             // a link.
             std::filesystem::create_symlink(f + ".target", f);
             write_file(f + ".target", "output\n");
         },
         false},
        {"replaced by a FIFO", true,
         [](const std::string& f) {
             // The old file goes and a FIFO takes its name; a FIFO is not a regular file, so
             // nothing counts as written.
             std::filesystem::remove(f);
             ::mkfifo(f.c_str(), 0600);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        // A fresh TempDir per case keeps a link or FIFO left by one case from reaching the next.
        const std::string file = temp / "Std~";
        if (c.exists_before) write_file(file, "old output\n");
        // before.exists must match whether the setup wrote the file.
        const rtl::FileStamp before = rtl::StampFile(file);
        EXPECT_EQ(before.exists, c.exists_before);
        c.act(file);
        EXPECT_EQ(rtl::WrittenBetween(before, rtl::StampFile(file)), c.written);
    }
}

TEST(StampFile, DescribesTheFileItFinds) {
    TempDir temp;
    write_file(temp / "f", "12345");
    const rtl::FileStamp stamp = rtl::StampFile(temp / "f");
    EXPECT_TRUE(stamp.exists);
    EXPECT_TRUE(stamp.regular);
    EXPECT_EQ(stamp.size, 5);
    // Two stamps of an unchanged file compare equal field for field, so no field may depend on the
    // moment of stamping.
    EXPECT_EQ(stamp, rtl::StampFile(temp / "f")) << "an unchanged file stamps alike, whenever";
    EXPECT_FALSE(rtl::StampFile(temp / "missing").exists);

    // A link is stamped as itself, never as the file it leads to.
    std::filesystem::create_symlink(temp / "f", temp / "link");
    const rtl::FileStamp link = rtl::StampFile(temp / "link");
    EXPECT_TRUE(link.exists);
    EXPECT_FALSE(link.regular);
    // A different inode shows the link itself was stamped, not its target.
    EXPECT_NE(link.inode, stamp.inode);
    std::filesystem::create_symlink(temp / "missing", temp / "dangling");
    // A dangling link is still a name on disk, so exists is true though its target is missing.
    EXPECT_TRUE(rtl::StampFile(temp / "dangling").exists);
    // A directory exists but is not regular.
    EXPECT_FALSE(rtl::StampFile(temp.str()).regular);
}

}  // namespace
