/*
 * Exercises the integer-handle file functions. FileCreate and FileOpen return a handle, or -1 on
 * failure, which FileRead, FileWrite and FileSeek then use until FileClose. Each of those returns
 * a byte count or the new offset, and -1 for a closed or invalid handle, an unknown origin or a
 * target out of range. A failed seek leaves the position where it was. The last test also passes a
 * handle straight to ftruncate, so the handles serve as host file descriptors.
 */
#include "rtl/FileHandle.h"

#include "rtl/Exception.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

namespace {

using test_support::TempDir;
using test_support::write_file;

TEST(FileHandle, WritesSeeksAndReads) {
    TempDir temp;
    const std::string name = temp / "f";
    const std::int32_t h = rtl::FileCreate(name);
    ASSERT_GE(h, 0);
    EXPECT_EQ(rtl::FileWrite(h, "hello world", 11), 11);
    EXPECT_EQ(rtl::FileWrite(h, "", 0), 0);
    EXPECT_EQ(rtl::FileSeek(h, 0, 1), 11);  // from the current position
    EXPECT_EQ(rtl::FileSeek(h, 6, 0), 6);   // from the start
    char buffer[16] = {};
    // Reading from offset 6 in the 11-byte file yields 11 - 6 = 5 bytes, though 16 were asked for.
    EXPECT_EQ(rtl::FileRead(h, buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(rtl::FileRead(h, buffer, 16), 0);  // end of file
    // From the end at 11, a move of -5 lands at 6.
    EXPECT_EQ(rtl::FileSeek(h, -5, 2), 6);       // from the end
    EXPECT_EQ(rtl::FileSeek(h, -1, 0), -1);      // before the start
    EXPECT_EQ(rtl::FileSeek(h, 0, 3), -1);       // no such origin
    EXPECT_EQ(rtl::FileSeek(h, 0, 1), 6);        // a failed seek moved nothing
    rtl::FileClose(h);
    EXPECT_EQ(test_support::read_file(name), "hello world");
    // A closed handle, and no handle at all.
    EXPECT_EQ(rtl::FileRead(h, buffer, 1), -1);
    EXPECT_EQ(rtl::FileWrite(h, "x", 1), -1);
    EXPECT_EQ(rtl::FileSeek(h, 0, 0), -1);
    EXPECT_EQ(rtl::FileRead(-1, buffer, 1), -1);
    EXPECT_EQ(rtl::FileSeek(-1, 0, 0), -1);
    // Closing -1 must simply return.
    rtl::FileClose(-1);
}

TEST(FileHandle, OpensForReadingOrWriting) {
    TempDir temp;
    const std::string name = temp / "f";
    write_file(name, "abc");
    char c = 0;
    const std::int32_t reader = rtl::FileOpen(name, false);
    ASSERT_GE(reader, 0);
    // Opened with false the handle only reads, so a write fails; opened with true it only writes,
    // so a read fails.
    EXPECT_EQ(rtl::FileWrite(reader, "x", 1), -1);
    EXPECT_EQ(rtl::FileRead(reader, &c, 1), 1);
    EXPECT_EQ(c, 'a');
    rtl::FileClose(reader);
    const std::int32_t writer = rtl::FileOpen(name, true);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(rtl::FileRead(writer, &c, 1), -1);
    EXPECT_EQ(rtl::FileWrite(writer, "X", 1), 1);  // no truncation
    rtl::FileClose(writer);
    // The single byte overwrote 'a' in place and left the other two bytes.
    EXPECT_EQ(test_support::read_file(name), "Xbc");
    EXPECT_EQ(rtl::FileOpen(temp / "missing", false), -1);
    // FileCreate makes no parent directories, so a path under a missing directory fails.
    EXPECT_EQ(rtl::FileCreate(temp / "missing/f"), -1);
    const std::int32_t again = rtl::FileCreate(name);  // empties it
    rtl::FileClose(again);
    EXPECT_EQ(test_support::read_file(name), "");
}

TEST(FileHandle, ASeekBeyondThirtyTwoBitsFails) {
    TempDir temp;
    const std::string name = temp / "sparse";
    const std::int32_t h = rtl::FileCreate(name);
    ASSERT_GE(h, 0);
    // Sets the length to 2^31 + 10 = 2147483658 bytes without writing them. Where the file system
    // cannot hold that, the test is skipped.
    if (::ftruncate(h, (std::int64_t{1} << 31) + 10) != 0) {
        rtl::FileClose(h);
        GTEST_SKIP() << "no sparse file of 2 GiB here";
    }
    // The end offset 2147483658 is larger than INT32_MAX, so the seek reports -1 rather than a
    // cut-down offset.
    EXPECT_EQ(rtl::FileSeek(h, 0, 2), -1);
    // 2147483658 - 11 = 2147483647, the largest offset that still fits, is returned as it is.
    EXPECT_EQ(rtl::FileSeek(h, -11, 2), INT32_MAX);
    rtl::FileClose(h);
}

}  // namespace
