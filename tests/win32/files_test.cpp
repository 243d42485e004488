/*
 * Tests the win32 layer's file calls on plain POSIX descriptors, opened directly and used as
 * HANDLE values. The tests cover writing, seeking, reading to end of file, failing after close,
 * and how SetFilePointer handles positions that do not fit in 32 bits.
 */
#include "win32/windows.h"

#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <string>

namespace {

using namespace win32;
using test_support::TempDir;

// O_CLOEXEC closes the descriptor in any program this process execs. The mode 0644 matters only
// when O_CREAT makes the file.
HANDLE open_file(const std::string& name, int flags) { return ::open(name.c_str(), flags | O_CLOEXEC, 0644); }

TEST(Files, WriteSeekAndReadThroughDescriptors) {
    TempDir temp;
    const HANDLE h = open_file(temp / "f", O_RDWR | O_CREAT);
    ASSERT_GE(h, 0);
    DWORD done = 99;
    EXPECT_EQ(WriteFile(h, "hello world", 11, &done, nullptr), TRUE);
    EXPECT_EQ(done, 11u);
    // A zero move from FILE_CURRENT reports the position, which is 11 after writing 11 bytes.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 11u);
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    EXPECT_EQ(ReadFile(h, buffer, sizeof buffer, &done, nullptr), TRUE);
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(ReadFile(h, buffer, sizeof buffer, &done, nullptr), TRUE);  // end of file
    EXPECT_EQ(done, 0u);
    // From the end of the 11-byte file, -5 lands on 6. The two failed moves that follow report
    // INVALID_SET_FILE_POINTER and leave the position at 6.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -7, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 6u);
    EXPECT_EQ(CloseHandle(h), TRUE);

    // Once closed, the descriptor is gone, so every call on it fails, and ReadFile still sets the
    // count to 0.
    EXPECT_EQ(ReadFile(h, buffer, 1, &done, nullptr), FALSE);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(WriteFile(h, "x", 1, &done, nullptr), FALSE);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(CloseHandle(h), FALSE);
    EXPECT_EQ(CloseHandle(INVALID_HANDLE_VALUE), FALSE);
    EXPECT_EQ(ReadFile(INVALID_HANDLE_VALUE, buffer, 1, &done, nullptr), FALSE);
}

TEST(Files, PositionsBeyondThirtyTwoBitsNeedTheHighPart) {
    TempDir temp;
    const HANDLE h = open_file(temp / "sparse", O_RDWR | O_CREAT);
    ASSERT_GE(h, 0);
    // The sparse file is 2^32 + 16 bytes long, so its end cannot be returned in the 32-bit result
    // alone.
    if (::ftruncate(static_cast<int>(h), (std::int64_t{1} << 32) + 16) != 0) {
        CloseHandle(h);
        GTEST_SKIP() << "no sparse file of 4 GiB here";
    }
    EXPECT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u);
    // With no high part, the end does not fit, so the call fails without moving from 100.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 100u);  // left where it was
    LONG high = 0;
    // With a high part, 2^32 + 16 splits into a low part of 16 and a high part of 1.
    EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_END), 16u);
    EXPECT_EQ(high, 1);
    // 2^32 + 16 - 2^31 = 2^31 + 16, which is 0x80000010.
    EXPECT_EQ(SetFilePointer(h, INT32_MIN, nullptr, FILE_END), 0x80000010u);         // 2^31 + 16 still fits
    EXPECT_EQ(SetFilePointer(h, -16, nullptr, FILE_END), INVALID_SET_FILE_POINTER);  // 2^32 does not
    CloseHandle(h);
}

}  // namespace
