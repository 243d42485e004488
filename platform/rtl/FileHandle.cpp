/*
 * Thin wrappers over POSIX descriptors that use 32-bit integers as handles and -1 as the one
 * failure value. Reads and writes repeat only when a signal interrupts the call, WriteAll loops
 * until every byte is out, and FileSeek maps origins 0, 1 and 2 to SEEK_SET, SEEK_CUR and
 * SEEK_END. Opens refuse names holding a zero byte and mark the descriptor close-on-exec.
 */
#include "rtl/FileHandle.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>

namespace rtl {

// A short write is normal on pipes and sockets, so the written prefix is dropped and the rest
// tried again; a zero return fails instead of looping forever, and empty input returns true
// without any call.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// A single read: fewer bytes than asked come back when read gives fewer, and 0 at end of file.
std::int32_t FileRead(std::int32_t handle, void* buffer, std::int32_t count) {
    if (handle < 0 || count < 0) return -1;
    for (;;) {
        const ssize_t done = ::read(handle, buffer, static_cast<std::size_t>(count));
        if (done >= 0) return static_cast<std::int32_t>(done);
        if (errno != EINTR) return -1;
    }
}

std::int32_t FileWrite(std::int32_t handle, const void* buffer, std::int32_t count) {
    if (handle < 0 || count < 0) return -1;
    for (;;) {
        const ssize_t done = ::write(handle, buffer, static_cast<std::size_t>(count));
        if (done >= 0) return static_cast<std::int32_t>(done);
        if (errno != EINTR) return -1;
    }
}

std::int32_t FileSeek(std::int32_t handle, std::int32_t offset, std::int32_t origin) {
    if (handle < 0) return -1;
    int whence = 0;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return -1;
    }
    // Example: offset -10 with origin 2 on a 100-byte file gives 90; origin 3 already returned -1
    // above.
    const off_t position = ::lseek(handle, static_cast<off_t>(offset), whence);
    // A position a 32-bit result cannot hold is a failure, not a wrapped number.
    if (position < 0 || position > static_cast<off_t>(INT32_MAX)) return -1;
    return static_cast<std::int32_t>(position);
}

void FileClose(std::int32_t handle) {
    if (handle >= 0) ::close(handle);
}

std::int32_t FileOpen(const std::string& name, bool for_writing) {
    if (name.find('\0') != std::string::npos) return -1;
    // Neither creates nor truncates, so a missing file gives -1.
    const int fd = ::open(name.c_str(), (for_writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    return fd < 0 ? -1 : static_cast<std::int32_t>(fd);
}

std::int32_t FileCreate(const std::string& name) {
    if (name.find('\0') != std::string::npos) return -1;
    // The 0666 mode is narrowed by the process umask; an existing file is emptied.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? -1 : static_cast<std::int32_t>(fd);
}

}  // namespace rtl
