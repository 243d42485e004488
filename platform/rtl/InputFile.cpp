/*
 * File helpers keeping descriptors in the move-only UniqueFd, which closes what it holds when
 * destroyed or overwritten. OpenRegularFile admits only a regular file reached without a final
 * symbolic link, and ReadRegularFile reads such a file whole. DescriptorHolding puts bytes into an
 * unnamed file rewound to its start; ReplaceFile writes a temporary beside the target and renames
 * it over. Failures come back as an empty UniqueFd, nullopt, or false with an error text.
 */
#include "rtl/InputFile.h"

#include "rtl/FileHandle.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rtl {

namespace {

mode_t user_file_mode() {
    // The umask can only be read by setting it, so it is set and put back at once; with a umask of
    // 022 the result is 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The self check keeps a self-move from closing its own descriptor.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd OpenRegularFile(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    // Non-blocking, so that a FIFO under the name cannot hold the open; it is refused below.
    UniqueFd fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    // O_NOFOLLOW makes a final link fail the open, and fstat checks the file actually opened
    // rather than what the name leads to later.
    if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> ReadRegularFile(const std::string& name) {
    const UniqueFd fd = OpenRegularFile(name);
    if (!fd) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

UniqueFd DescriptorHolding(std::string_view bytes) {
    // memfd_create makes a file in no directory; when it fails, O_TMPFILE creates an unnamed file
    // in TMPDIR or /tmp instead.
    UniqueFd fd(::memfd_create("standard input", MFD_CLOEXEC));
    if (!fd) {
        const char* tmp = std::getenv("TMPDIR");
        fd = UniqueFd(::open(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    }
    // The rewind lets a reader start at the first byte; on any failed step the returned empty
    // UniqueFd and the destroyed local close the descriptor.
    if (!fd || !WriteAll(fd.Get(), bytes) || ::lseek(fd.Get(), 0, SEEK_SET) != 0) return {};
    return fd;
}

bool ReplaceFile(const std::string& name, std::string_view bytes, std::string& error) {
    error.clear();
    if (name.empty() || name.find('\0') != std::string::npos) {
        error = "no file name";
        return false;
    }
    // Beside it, hidden, with a name nobody else has (mkstemp makes it new, never through a link).
    const std::size_t slash = name.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Example: "out/a.txt" gives "out/.a.txt.XXXXXX", whose X's mkstemp replaces.
    std::string temp = dir + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // mkstemp creates the file 0600, so fchmod gives the mode a newly created file would get;
    // fsync comes before rename so the data is stored before the name points to it.
    const bool written = ::fchmod(fd, user_file_mode()) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved because close may overwrite errno: a write failure reports its own cause, otherwise
    // the close error is reported.
    const int write_errno = errno;
    if (::close(fd) != 0 || !written) {
        error = std::strerror(written ? errno : write_errno);
        ::unlink(temp.c_str());
        return false;
    }
    // rename replaces the target in one step, so readers see the old file or the new one, never a
    // partial one.
    if (::rename(temp.c_str(), name.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace rtl
