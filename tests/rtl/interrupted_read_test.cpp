// Reads that a signal interrupts are retried, not taken as the end of the file or as an error.
// Linked with pread wrapped: every other call fails with EINTR before it reads a byte.
#include "rtl/FileReader.h"

#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace {

std::atomic<int> calls{0};
std::atomic<int> interrupted{0};

}  // namespace

extern "C" ssize_t __real_pread(int fd, void* buffer, size_t count, off_t offset);

extern "C" ssize_t __wrap_pread(int fd, void* buffer, size_t count, off_t offset) {
    if (calls++ % 2 == 0) {
        ++interrupted;
        errno = EINTR;
        return -1;
    }
    // Short reads too, as a signal arriving mid-read leaves them.
    return __real_pread(fd, buffer, count < 3 ? count : 3, offset);
}

namespace {

TEST(InterruptedRead, EveryWayOfReadingRetriesAndReadsTheWholeFile) {
    test_support::TempDir temp;
    const std::string text = "interrupted reads still read every byte\n";
    const std::string name = temp / "f";
    test_support::write_file(name, text);

    EXPECT_EQ(rtl::LoadFile(name), text);
    rtl::FileReader file(name, rtl::FinalLink::Refuse);
    std::string tail(10, '\0');
    EXPECT_EQ(file.ReadAt(text.size() - 10, tail.data(), tail.size()), 10u);
    EXPECT_EQ(tail, text.substr(text.size() - 10));
    std::string joined;
    for (std::string_view piece = file.Next(7); !piece.empty(); piece = file.Next(7)) joined += piece;
    EXPECT_EQ(joined, text);
    EXPECT_GT(interrupted.load(), 10) << "the reads went through the interrupting stand-in";
}

}  // namespace
