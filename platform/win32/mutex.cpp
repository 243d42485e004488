// Named mutexes shared between processes.
//
// Each name has a lock file in a directory private to the user: tamarel-mutex in the user's
// runtime directory /run/user/UID when that exists, else .tamarel-mutex in the home directory the
// password database names, else (no home, as for nobody or a user id the database does not know,
// or one that cannot be written) /tmp/tamarel-mutex-UID. The place comes from the user id and the
// file system alone, so every process of the user finds the same one whatever its environment; it
// is used only when lstat shows it owned by the user with mode 0700, so no other user can plant it
// or share it. Without such a place (another user made /tmp's first) every named mutex fails to
// open.
//
// The owning process holds an exclusive flock on the lock file; the kernel drops that lock when
// the process dies, so the mutex never stays taken by a dead process. The file's first byte
// records how the last owner left: 'H' (still held) or 'F' (released). A process that takes the
// lock and reads 'H' knows that the previous owner ended without releasing: the mutex was
// abandoned. The boot id beside 'H' keeps a file left over from before a restart from reading as
// abandoned.
//
// Inside one process, ownership belongs to a thread and is recursive; threads of the process
// queue on a condition variable, and only the thread that wins goes for the file lock.
//
// Descriptors are closed on exec. A child forked without exec owns nothing: it drops the lock
// files' descriptors that it shares with its parent (closing them releases nothing while the
// parent keeps its own) and opens its own when it waits. Initial ownership is taken whenever
// the mutex is free, whether or not this call created it.
#include "win32/windows.h"

#include "internal/mutex_handles.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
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
    std::string key;         // named only: the lock file's name in the lock directory
    int fd = -1;             // named only: the lock file, once opened in this process

    bool named() const { return !key.empty(); }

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

// The lock directory, chosen once (or again after a test names its own).
struct Place {
    std::mutex lock;
    bool chosen = false;
    std::string chosen_by_test;
    std::string path;
    int fd = -1;  // the directory itself, so that it cannot be swapped between check and use
};

Place& place() {
    static Place instance;
    return instance;
}

// Opens `dir` when lstat shows a directory of this user with mode 0700 (no symbolic link); -1
// otherwise. The open directory is checked again, so what is used is what was checked.
int open_private_directory(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 07777) != 0700)
        return -1;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes the folder `name` in `parent` when missing (mode 0700 whatever the umask) and opens it.
int make_private_directory(const std::string& parent, const std::string& name, std::string& path) {
    path = parent + "/" + name;
    if (::mkdir(path.c_str(), 0700) == 0) ::chmod(path.c_str(), 0700);
    return open_private_directory(path);
}

std::string home_directory() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        entry.pw_dir == nullptr || entry.pw_dir[0] != '/')
        return {};
    return entry.pw_dir;
}

// The user's place, from the user id and the file system alone; -1 when none can be had.
int open_user_place(std::string& path) {
    const std::string runtime = "/run/user/" + std::to_string(::getuid());
    struct stat st {};
    if (::lstat(runtime.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return -1;
        return make_private_directory(runtime, "tamarel-mutex", path);
    }
    const std::string home = home_directory();
    const int fd = home.empty() ? -1 : make_private_directory(home, ".tamarel-mutex", path);
    // /tmp is sticky: no other user can move or remove the folder once it is there and checked.
    return fd >= 0 ? fd : make_private_directory("/tmp", "tamarel-mutex-" + std::to_string(::getuid()), path);
}

// The lock directory's descriptor, or -1 when there is none to be had.
int lock_directory() {
    Place& p = place();
    std::lock_guard guard(p.lock);
    if (!p.chosen) {
        p.chosen = true;
        if (p.chosen_by_test.empty()) {
            p.fd = open_user_place(p.path);
        } else {
            p.path = p.chosen_by_test;
            p.fd = open_private_directory(p.path);
        }
        if (p.fd < 0) p.path.clear();
    }
    return p.fd;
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
    if (::pwrite(fd, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size())) return;
    // Should the cut fail, a longer record's tail stays behind the new one; its first byte decides.
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(record.size()));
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

// The lock file of a key, opened in the lock directory (never through a symbolic link); -1 when
// there is no lock directory or the file cannot be opened.
int open_lock_file(const std::string& key) {
    const int dir = lock_directory();
    if (dir < 0) return -1;
    return ::openat(dir, key.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// ---- ownership by threads

void abandon(MutexObject& m) {
    std::lock_guard guard(m.lock);
    if (m.recursion == 0 || m.owner != std::this_thread::get_id()) return;
    m.recursion = 0;
    m.owner = {};
    m.claimed = false;
    // A named mutex keeps its 'H' record, which tells the next owner.
    if (m.named()) {
        if (m.fd >= 0) ::flock(m.fd, LOCK_UN);
    } else {
        m.abandoned = true;
    }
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
    if (m->named()) {
        if (m->fd < 0) m->fd = open_lock_file(m->key);  // a forked child opens its own
        guard.unlock();
        const FileLock result = m->fd < 0 ? FileLock::Failed : lock_file(m->fd, forever, deadline);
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
    if (key.empty()) return nullptr;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (auto existing = r.named[key].lock()) return existing;
    const int fd = open_lock_file(key);
    if (fd < 0) return nullptr;
    auto object = std::make_shared<MutexObject>();
    object->key = key;
    object->fd = fd;
    r.named[key] = object;
    return object;
}

// ---- fork without exec: the child owns nothing and shares no lock file with its parent

// The named objects alive at the fork, each locked from before the fork until after it.
std::vector<std::shared_ptr<MutexObject>>& held_across_fork() {
    static std::vector<std::shared_ptr<MutexObject>> objects;
    return objects;
}

void before_fork() {
    Registry& r = registry();
    r.lock.lock();
    for (const auto& [key, weak] : r.named)
        if (auto object = weak.lock()) held_across_fork().push_back(std::move(object));
    for (const auto& object : held_across_fork()) object->lock.lock();
    place().lock.lock();
}

void after_fork(bool in_child) {
    place().lock.unlock();
    for (const auto& object : held_across_fork()) {
        if (in_child) {
            // Unlocking or closing through the shared descriptor would release the parent's lock;
            // closing it merely drops this process's reference.
            if (object->fd >= 0) ::close(object->fd);
            object->fd = -1;
            object->owner = {};
            object->recursion = 0;
            object->claimed = false;
        }
        object->lock.unlock();
    }
    held_across_fork().clear();
    registry().lock.unlock();
}

[[maybe_unused]] const bool fork_handlers = [] {
    ::pthread_atfork(
        before_fork, [] { after_fork(false); }, [] { after_fork(true); });
    return true;
}();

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
        if (m->named() && m->fd >= 0) {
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

void SetMutexDirectory(const std::string& dir) {
    Place& p = place();
    std::lock_guard guard(p.lock);
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
    p.chosen = false;
    p.path.clear();
    p.chosen_by_test = dir;
}

std::string MutexDirectory() {
    lock_directory();
    Place& p = place();
    std::lock_guard guard(p.lock);
    return p.path;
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
