// File handles are file descriptors.
#include "win32/windows.h"

#include "internal/mutex_handles.h"

#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>

namespace win32 {

namespace {

bool is_descriptor(HANDLE handle) { return handle >= 0 && handle <= INT_MAX; }

// One read(2) or write(2) of at most INT_MAX bytes, retried when a signal interrupts it.
template <typename Transfer>
BOOL transfer(HANDLE file, const void* buffer, DWORD count, DWORD* done, Transfer call) {
    if (done != nullptr) *done = 0;
    if (!is_descriptor(file) || (buffer == nullptr && count != 0)) return FALSE;
    const std::size_t wanted = count > static_cast<DWORD>(INT_MAX) ? static_cast<std::size_t>(INT_MAX) : count;
    for (;;) {
        const ssize_t n = call(static_cast<int>(file), wanted);
        if (n >= 0) {
            if (done != nullptr) *done = static_cast<DWORD>(n);
            return TRUE;
        }
        if (errno != EINTR) return FALSE;
    }
}

// While it lives, a write to a pipe, socket or terminal whose reader has gone fails with EPIPE
// instead of killing the process: SIGPIPE is blocked in this thread alone, and one that the write
// raised is taken back before the mask returns. The disposition stays as it is, so programs that
// this process starts still die of SIGPIPE as usual.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        was_pending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    }
    ~PipeSignalHeld() {
        const int saved_errno = errno;
        if (broke_ && !was_pending_) {
            const timespec no_wait{};
            while (::sigtimedwait(&pipe_, nullptr, &no_wait) < 0 && errno == EINTR) {}
        }
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
        errno = saved_errno;
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

    void note(ssize_t result) {
        if (result < 0 && errno == EPIPE) broke_ = true;
    }

private:
    sigset_t pipe_{};
    sigset_t saved_{};
    bool was_pending_ = false;
    bool broke_ = false;
};

}  // namespace

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void*) {
    return transfer(file, buffer, count, done, [&](int fd, std::size_t n) { return ::read(fd, buffer, n); });
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void*) {
    PipeSignalHeld held;
    return transfer(file, buffer, count, done, [&](int fd, std::size_t n) {
        const ssize_t written = ::write(fd, buffer, n);
        held.note(written);
        return written;
    });
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method) {
    if (!is_descriptor(file)) return INVALID_SET_FILE_POINTER;
    int whence = 0;
    switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the distance is a signed 32-bit value; with one, the two make 64 bits.
    std::int64_t offset = distance;
    if (distance_high != nullptr)
        offset =
            static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distance_high)) << 32) |
                                      static_cast<std::uint32_t>(distance));
    const int fd = static_cast<int>(file);
    const off_t before = ::lseek(fd, 0, SEEK_CUR);
    const off_t position = ::lseek(fd, static_cast<off_t>(offset), whence);
    if (position < 0) return INVALID_SET_FILE_POINTER;
    const auto bits = static_cast<std::uint64_t>(position);
    if (distance_high != nullptr) {
        *distance_high = static_cast<LONG>(static_cast<std::uint32_t>(bits >> 32));
    } else if (bits > 0xFFFFFFFFu) {
        // The position does not fit the 32-bit answer: a failure, and the file stays where it was.
        if (before >= 0) ::lseek(fd, before, SEEK_SET);
        return INVALID_SET_FILE_POINTER;
    }
    return static_cast<DWORD>(bits & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE object) {
    if (detail::IsMutexHandle(object)) return detail::CloseMutexHandle(object);
    if (!is_descriptor(object)) return FALSE;
    return ::close(static_cast<int>(object)) == 0 ? TRUE : FALSE;
}

}  // namespace win32
