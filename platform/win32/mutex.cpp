// Named mutexes shared between processes.
//
// Each name has a lock file in a directory private to the user ($TAMAREL_MUTEX_DIR when set, else
// $XDG_RUNTIME_DIR/tamarel-mutex, else /tmp/tamarel-mutex-<uid>). The owning process holds an
// exclusive flock on it; the kernel drops that lock when the process dies, so the mutex never
// stays taken by a dead process. The file's first byte records how the last owner left: 'H'
// (still held) or 'F' (released). A process that takes the lock and reads 'H' knows that the
// previous owner ended without releasing: the mutex was abandoned. The boot id beside 'H' keeps
// a file left over from before a restart from reading as abandoned.
//
// Inside one process, ownership belongs to a thread and is recursive; threads of the process
// queue on a condition variable, and only the thread that wins goes for the file lock.
//
// Limits: a process that forks without exec shares its lock files' descriptors with the child
// (they are closed on exec). Initial ownership is taken whenever the mutex is free, whether or
// not this call created it.
#include "win32/windows.h"

#include "internal/mutex_handles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace win32 {

namespace {

using Clock = std::chrono::steady_clock;

constexpr HANDLE first_mutex_handle = 0x30000000;
constexpr HANDLE last_mutex_handle = 0x3FFFFFFF;
// Longer names are refused, as the system refuses names beyond its path limit.
constexpr std::size_t longest_name = 260;

struct MutexObject {
    std::mutex lock;
    std::condition_variable freed;
    bool claimed = false;  // a thread of this process owns it or is taking the file lock
    std::thread::id owner;
    std::uint32_t recursion = 0;
    bool abandoned = false;  // unnamed only: the owning thread ended without releasing
    int fd = -1;             // named only: the lock file

    MutexObject() = default;
    MutexObject(const MutexObject&) = delete;
    MutexObject& operator=(const MutexObject&) = delete;
    ~MutexObject() {
        if (fd >= 0) ::close(fd);
    }
};

struct Registry {
    std::mutex lock;
    std::map<HANDLE, std::shared_ptr<MutexObject>> handles;
    std::map<std::string, std::weak_ptr<MutexObject>> named;
    HANDLE next = first_mutex_handle;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// ---- the lock files

bool private_directory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    return (st.st_mode & 077) == 0 || ::chmod(dir.c_str(), 0700) == 0;
}

const std::string& lock_directory() {
    static const std::string dir = [] {
        // A place of the caller's choosing (tests keep their lock files in a scratch directory).
        const char* chosen = std::getenv("TAMAREL_MUTEX_DIR");
        if (chosen != nullptr && *chosen != '\0')
            return private_directory(chosen) ? std::string(chosen) : std::string();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime != nullptr && runtime[0] == '/') {
            const std::string candidate = std::string(runtime) + "/tamarel-mutex";
            if (private_directory(candidate)) return candidate;
        }
        const std::string fallback = "/tmp/tamarel-mutex-" + std::to_string(::getuid());
        return private_directory(fallback) ? fallback : std::string();
    }();
    return dir;
}

const std::string& boot_id() {
    static const std::string id = [] {
        std::string text;
        if (std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, f) != nullptr) text = line;
            std::fclose(f);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }();
    return id;
}

std::uint64_t fnv1a(const std::string& text, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3u;
    }
    return h;
}

// The lock file's name for a mutex name, or "" when the name is refused. "Global\" and "Local\"
// choose a namespace elsewhere; here every name is the user's, so both prefixes are dropped.
std::string file_key(std::string name) {
    for (const char* prefix : {"Global\\", "Local\\"}) {
        const std::string p(prefix);
        if (name.compare(0, p.size(), p) == 0) {
            name.erase(0, p.size());
            break;
        }
    }
    if (name.empty() || name.size() > longest_name || name.find('\\') != std::string::npos) return {};
    static const char hex[] = "0123456789abcdef";
    std::string key = "m-";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-') {
            key += c;
        } else {
            key += '%';
            key += hex[u >> 4];
            key += hex[u & 15];
        }
    }
    if (key.size() > 200) {
        // Too long for a file name: two independent hashes stand for it.
        char digest[40];
        std::snprintf(digest, sizeof digest, "%016llx%016llx",
                      static_cast<unsigned long long>(fnv1a(name, 0xcbf29ce484222325u)),
                      static_cast<unsigned long long>(fnv1a(name, 0x84222325cbf29ce4u)));
        key = std::string("h-") + digest;
    }
    return key;
}

enum class FileLock { Taken, TimedOut, Failed };

FileLock lock_file(int fd, bool forever, Clock::time_point deadline) {
    if (forever) {
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR) return FileLock::Failed;
        return FileLock::Taken;
    }
    // flock has no time-out: poll, gently.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FileLock::Taken;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return FileLock::Failed;
        const auto now = Clock::now();
        if (now >= deadline) return FileLock::TimedOut;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void write_record(int fd, const std::string& record) {
    if (::pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size()))
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(record.size())));
}

// Called with the file lock held: true when the last owner left without releasing.
bool take_record(int fd) {
    char buffer[128] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    bool abandoned = false;
    if (n > 0 && buffer[0] == 'H') {
        const std::string record(buffer, static_cast<std::size_t>(n));
        const std::size_t boot = record.rfind(' ');
        const std::string then = boot == std::string::npos ? std::string() : record.substr(boot + 1, boot_id().size());
        abandoned = boot_id().empty() || then == boot_id();
    }
    write_record(fd, "H " + std::to_string(::getpid()) + " " + boot_id() + "\n");
    return abandoned;
}

// ---- ownership by threads

void abandon(MutexObject& m) {
    std::lock_guard guard(m.lock);
    if (m.recursion == 0 || m.owner != std::this_thread::get_id()) return;
    m.recursion = 0;
    m.owner = {};
    m.claimed = false;
    // A named mutex keeps its 'H' record, which tells the next owner.
    if (m.fd >= 0)
        ::flock(m.fd, LOCK_UN);
    else
        m.abandoned = true;
    m.freed.notify_one();
}

// What the calling thread owns; a thread that ends abandons it.
struct OwnedByThread {
    std::vector<std::shared_ptr<MutexObject>> objects;
    OwnedByThread() = default;
    OwnedByThread(const OwnedByThread&) = delete;
    OwnedByThread& operator=(const OwnedByThread&) = delete;
    ~OwnedByThread() {
        for (const auto& m : objects) abandon(*m);
    }
};

thread_local OwnedByThread owned;

void forget_owned(const std::shared_ptr<MutexObject>& m) {
    auto& list = owned.objects;
    const auto it = std::find(list.begin(), list.end(), m);
    if (it != list.end()) list.erase(it);
}

DWORD acquire(const std::shared_ptr<MutexObject>& m, DWORD milliseconds) {
    const auto me = std::this_thread::get_id();
    const bool forever = milliseconds == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);

    std::unique_lock guard(m->lock);
    if (m->recursion > 0 && m->owner == me) {
        if (m->recursion == UINT32_MAX) return WAIT_FAILED;
        ++m->recursion;
        return WAIT_OBJECT_0;
    }
    const auto is_free = [&] { return !m->claimed; };
    if (forever)
        m->freed.wait(guard, is_free);
    else if (!m->freed.wait_until(guard, deadline, is_free))
        return WAIT_TIMEOUT;
    m->claimed = true;

    bool abandoned = false;
    if (m->fd >= 0) {
        guard.unlock();
        const FileLock result = lock_file(m->fd, forever, deadline);
        if (result == FileLock::Taken) abandoned = take_record(m->fd);
        guard.lock();
        if (result != FileLock::Taken) {
            m->claimed = false;
            m->freed.notify_one();
            return result == FileLock::TimedOut ? WAIT_TIMEOUT : WAIT_FAILED;
        }
    } else {
        abandoned = m->abandoned;
        m->abandoned = false;
    }
    m->owner = me;
    m->recursion = 1;
    guard.unlock();
    owned.objects.push_back(m);
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

std::shared_ptr<MutexObject> lookup(HANDLE handle) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    const auto it = r.handles.find(handle);
    return it == r.handles.end() ? nullptr : it->second;
}

std::shared_ptr<MutexObject> open_named(const std::string& name) {
    const std::string key = file_key(name);
    if (key.empty() || lock_directory().empty()) return nullptr;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (auto existing = r.named[key].lock()) return existing;
    const std::string path = lock_directory() + "/" + key;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    auto object = std::make_shared<MutexObject>();
    object->fd = fd;
    r.named[key] = object;
    return object;
}

}  // namespace

HANDLE CreateMutexA(void*, BOOL initial_owner, const char* name) {
    std::shared_ptr<MutexObject> object =
        (name == nullptr || *name == '\0') ? std::make_shared<MutexObject>() : open_named(name);
    if (object == nullptr) return 0;
    HANDLE handle = 0;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        if (r.next > last_mutex_handle) return 0;
        handle = r.next++;
        r.handles.emplace(handle, object);
    }
    if (initial_owner) acquire(object, 0);
    return handle;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    const auto m = lookup(object);
    if (m == nullptr) return WAIT_FAILED;
    return acquire(m, milliseconds);
}

BOOL ReleaseMutex(HANDLE mutex) {
    const auto m = lookup(mutex);
    if (m == nullptr) return FALSE;
    {
        std::lock_guard guard(m->lock);
        if (m->recursion == 0 || m->owner != std::this_thread::get_id()) return FALSE;
        if (--m->recursion > 0) return TRUE;
        if (m->fd >= 0) {
            write_record(m->fd, "F\n");
            ::flock(m->fd, LOCK_UN);
        }
        m->owner = {};
        m->claimed = false;
        m->freed.notify_one();
    }
    forget_owned(m);
    return TRUE;
}

namespace detail {

bool IsMutexHandle(HANDLE handle) { return handle >= first_mutex_handle && handle <= last_mutex_handle; }

BOOL CloseMutexHandle(HANDLE handle) {
    std::shared_ptr<MutexObject> dropped;  // released outside the registry's lock
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    const auto it = r.handles.find(handle);
    if (it == r.handles.end()) return FALSE;
    dropped = std::move(it->second);
    r.handles.erase(it);
    return TRUE;
}

}  // namespace detail

}  // namespace win32
