#include "rtl/FileReader.h"

#include "rtl/Exception.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace rtl {

namespace {

struct Failure {
    const char* what = nullptr;
    std::string reason;
};

[[noreturn]] void fail(const Failure& failure, const std::string& name) {
    throw EInOutError(std::string(failure.what) + " \"" + name + "\": " + failure.reason);
}

Failure cannot_open(int error) { return {"Cannot open file", std::strerror(error)}; }

// Anything but a regular file is refused by its kind.
Failure not_regular(mode_t mode) {
    if (S_ISDIR(mode)) return {"Cannot read file", std::strerror(EISDIR)};
    if (S_ISLNK(mode)) return {"Cannot read file", "Is a symbolic link"};
    return {"Cannot read file", "Not a regular file"};
}

// The descriptor of the regular file `name` leads to, or -1 with `failure` said.
int open_regular(const std::string& name, FinalLink link, Failure& failure) {
    if (name.find('\0') != std::string::npos) {
        failure = cannot_open(EINVAL);
        return -1;
    }
    const bool refuse_link = link == FinalLink::Refuse;
    // Looked at before opening, so that no device is ever opened (opening some acts on them).
    struct stat entry {};
    if ((refuse_link ? ::lstat(name.c_str(), &entry) : ::stat(name.c_str(), &entry)) != 0) {
        failure = cannot_open(errno);
        return -1;
    }
    if (!S_ISREG(entry.st_mode)) {
        failure = not_regular(entry.st_mode);
        return -1;
    }
    // Without blocking: something else may have taken the name since (a FIFO would block here).
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (refuse_link ? O_NOFOLLOW : 0));
    if (fd < 0) {
        failure = refuse_link && errno == ELOOP ? not_regular(S_IFLNK) : cannot_open(errno);
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        failure = cannot_open(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        failure = not_regular(opened.st_mode);
        ::close(fd);
        return -1;
    }
    // A regular file reads alike either way; blocking reads are the plain ones.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int open_or_raise(const std::string& name, FinalLink link) {
    Failure failure;
    const int fd = open_regular(name, link, failure);
    if (fd < 0) fail(failure, name);
    return fd;
}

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

FileReader::FileReader(std::string name, int fd) : name_(std::move(name)), fd_(fd) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) size_hint_ = static_cast<std::size_t>(st.st_size);
}

FileReader::FileReader(const std::string& name, FinalLink link) : FileReader(name, open_or_raise(name, link)) {}

std::optional<FileReader> FileReader::TryOpen(const std::string& name, FinalLink link) {
    Failure failure;
    const int fd = open_regular(name, link, failure);
    if (fd < 0) return std::nullopt;
    return FileReader(name, fd);
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

FileReader::FileReader(FileReader&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      size_hint_(other.size_hint_),
      next_(other.next_),
      piece_(std::move(other.piece_)) {}

FileReader::Status FileReader::Now() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail({"Cannot read file", std::strerror(errno)}, name_);
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::size_t FileReader::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < count) {
        const std::uint64_t at = offset + got;
        // No regular file reaches past what an offset can say.
        if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
        const ssize_t done = ::pread(fd_, bytes + got, count - got, static_cast<off_t>(at));
        if (done < 0) {
            if (errno == EINTR) continue;
            fail({"Cannot read file", std::strerror(errno)}, name_);
        }
        if (done == 0) break;
        got += static_cast<std::size_t>(done);
    }
    return got;
}

std::string_view FileReader::Next(std::size_t limit) {
    piece_.resize(limit);
    const std::size_t got = ReadAt(next_, piece_.data(), limit);
    next_ += got;
    return std::string_view(piece_.data(), got);
}

std::string LoadFile(const std::string& name, FinalLink link) {
    FileReader file(name, link);
    // Read straight into the result, sized by the file when it says its size; grow when it
    // holds more (a file still being written, or one that reports no size).
    const std::size_t expected = file.SizeHint();
    std::string content;
    prepare_large(content, expected + 1);
    content.resize(expected + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == content.size()) content.resize(content.size() * 2 + 65536);
        const std::size_t done = file.ReadAt(used, content.data() + used, content.size() - used);
        if (done == 0) break;
        used += done;
    }
    content.resize(used);
    return content;
}

}  // namespace rtl
