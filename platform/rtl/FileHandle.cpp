#include "rtl/FileHandle.h"

#include "rtl/Exception.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace rtl {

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
    const int fd = ::open(name.c_str(), (for_writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    return fd < 0 ? -1 : static_cast<std::int32_t>(fd);
}

std::int32_t FileCreate(const std::string& name) {
    if (name.find('\0') != std::string::npos) return -1;
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? -1 : static_cast<std::int32_t>(fd);
}

namespace {

[[noreturn]] void io_error(const char* what, const std::string& name, int error) {
    throw EInOutError(std::string(what) + " \"" + name + "\": " + std::strerror(error));
}

// Closes on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// A large text is cheaper to fill in huge pages: faulting in many small pages dominates the
// whole load otherwise. Only a hint; the memory belongs to the string either way.
void prepare_large(std::string& content, std::size_t size) {
    constexpr std::size_t large = std::size_t{8} << 20;
    if (size < large) return;
    content.reserve(size);
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(content.data());
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (begin + content.capacity()) & ~(huge - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace

std::string LoadFile(const std::string& name) {
    if (name.find('\0') != std::string::npos) io_error("Cannot open file", name, EINVAL);
    Descriptor file{::open(name.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) io_error("Cannot open file", name, errno);

    // Read straight into the result, sized by the file when it says its size; grow when it
    // holds more (a file still being written, or one that reports no size).
    struct stat st {};
    std::size_t expected = 0;
    if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        expected = static_cast<std::size_t>(st.st_size);
    std::string content;
    prepare_large(content, expected + 1);
    content.resize(expected + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == content.size()) content.resize(content.size() * 2 + 65536);
        const ssize_t done = ::read(file.fd, content.data() + used, content.size() - used);
        if (done < 0) {
            if (errno == EINTR) continue;
            io_error("Cannot read file", name, errno);
        }
        if (done == 0) break;
        used += static_cast<std::size_t>(done);
    }
    content.resize(used);
    return content;
}

FilePieces::FilePieces(const std::string& name) : name_(name), fd_(-1) {
    if (name.find('\0') != std::string::npos) io_error("Cannot open file", name, EINVAL);
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) io_error("Cannot open file", name, errno);
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        size_hint_ = static_cast<std::size_t>(st.st_size);
}

FilePieces::~FilePieces() {
    if (fd_ >= 0) ::close(fd_);
}

std::string_view FilePieces::Next(std::size_t limit) {
    piece_.resize(limit);
    std::size_t used = 0;
    while (used < limit) {
        const ssize_t done = ::read(fd_, piece_.data() + used, limit - used);
        if (done < 0) {
            if (errno == EINTR) continue;
            io_error("Cannot read file", name_, errno);
        }
        if (done == 0) break;
        used += static_cast<std::size_t>(done);
    }
    return std::string_view(piece_.data(), used);
}

}  // namespace rtl
