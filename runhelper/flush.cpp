// Preloaded by tamarel-run into the example it runs: what the example writes to standard output
// reaches its reader within a tenth of a second of being printed, and what it printed before a
// crash is not lost. Standard output keeps its full buffering; a thread flushes it every 100 ms
// when it holds data, and the crash signals flush it before they take their default course.
// std::cout, synced with stdio as it is by default, writes into the same buffer.
//
// Only C and POSIX calls: no C++ run-time is loaded into the example on our account. Nothing here
// is visible to the example (hidden symbols, internal linkage), so nothing of its own is replaced.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr long flush_interval_ns = 100'000'000;
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
constexpr size_t thread_stack_bytes = 64 * 1024;
constexpr size_t alternate_stack_bytes = 64 * 1024;

pthread_mutex_t flusher_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t flusher_wake;
bool flusher_stopping = false;

// Flushes standard output when it holds data and nobody else holds it; never waits for its lock.
void flush_if_free() {
    if (ftrylockfile(stdout) != 0) return;
    if (__fpending(stdout) > 0) fflush_unlocked(stdout);
    funlockfile(stdout);
}

void* flusher(void*) {
    pthread_mutex_lock(&flusher_mutex);
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!flusher_stopping) {
        next.tv_nsec += flush_interval_ns;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        while (!flusher_stopping && pthread_cond_timedwait(&flusher_wake, &flusher_mutex, &next) != ETIMEDOUT) {}
        // Once stopping is set under the mutex, standard output is never touched here again.
        if (!flusher_stopping) flush_if_free();
    }
    pthread_mutex_unlock(&flusher_mutex);
    return nullptr;
}

void start_flusher() {
    pthread_condattr_t clock;
    pthread_condattr_init(&clock);
    pthread_condattr_setclock(&clock, CLOCK_MONOTONIC);
    pthread_cond_init(&flusher_wake, &clock);
    pthread_condattr_destroy(&clock);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, thread_stack_bytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Every signal meant for the process goes to the example's own threads, never to this one; only
    // those its own writes raise reach it, so that a flush here ends the example as one of its own
    // writes would (a reader that has gone, a file past its size limit).
    sigset_t all, previous;
    sigfillset(&all);
    sigdelset(&all, SIGPIPE);
    sigdelset(&all, SIGXFSZ);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    pthread_create(&thread, &attributes, flusher, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
}

// A fork in the middle of a flush would leave the child a buffer that is written twice.
void before_fork() { flockfile(stdout); }
void after_fork_in_parent() { funlockfile(stdout); }
void after_fork_in_child() {
    // The C library has reset the stream locks in the child; the flusher thread is not there.
    flusher_mutex = PTHREAD_MUTEX_INITIALIZER;
    flusher_stopping = false;
    start_flusher();
}

void on_crash(int signal, siginfo_t* info, void*) {
    const int saved_errno = errno;
    // Whoever holds standard output (the flusher in the middle of a write) gets a moment to let go.
    for (int tries = 0; tries < 100; ++tries) {
        if (ftrylockfile(stdout) == 0) {
            if (__fpending(stdout) > 0) fflush_unlocked(stdout);
            funlockfile(stdout);
            break;
        }
        const timespec moment{0, 1'000'000};
        nanosleep(&moment, nullptr);
    }
    errno = saved_errno;
    // The action is the default again. A fault returns to its instruction and faults once more, so
    // that the core shows where it happened; a signal that was sent (abort, kill) is sent again.
    if (info == nullptr || info->si_code <= 0) {
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
    }
}

void install_crash_handlers() {
    stack_t alternate{};
    alternate.ss_sp = mmap(nullptr, alternate_stack_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    alternate.ss_size = alternate_stack_bytes;
    // A stack overflow can still be handled on a stack of its own.
    const bool on_own_stack = alternate.ss_sp != MAP_FAILED && sigaltstack(&alternate, nullptr) == 0;
    struct sigaction crash {};
    crash.sa_sigaction = on_crash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER | (on_own_stack ? SA_ONSTACK : 0);
    for (const int signal : crash_signals) {
        struct sigaction current {};
        // One the example was started with ignored stays so.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            sigaction(signal, &crash, nullptr);
    }
}

// Takes this library out of LD_PRELOAD, so that the programs the example starts do not get it.
void leave_preload_list() {
    Dl_info self{};
    const char* list = getenv("LD_PRELOAD");
    if (list == nullptr || dladdr(reinterpret_cast<void*>(&leave_preload_list), &self) == 0 ||
        self.dli_fname == nullptr)
        return;
    const size_t own_length = strlen(self.dli_fname);
    char* kept = static_cast<char*>(malloc(strlen(list) + 1));
    if (kept == nullptr) return;
    size_t used = 0;
    for (const char* item = list; *item != '\0';) {
        const size_t length = strcspn(item, " :");
        if (length > 0 && !(length == own_length && strncmp(item, self.dli_fname, length) == 0)) {
            if (used > 0) kept[used++] = ':';
            memcpy(kept + used, item, length);
            used += length;
        }
        item += length;
        if (*item != '\0') ++item;
    }
    kept[used] = '\0';
    if (used == 0)
        unsetenv("LD_PRELOAD");
    else
        setenv("LD_PRELOAD", kept, 1);
    free(kept);
}

__attribute__((constructor)) void start() {
    leave_preload_list();
    install_crash_handlers();
    start_flusher();
    pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child);
}

// At exit, after the example's own destructors: the C library's last flush is the only one left.
__attribute__((destructor)) void stop() {
    pthread_mutex_lock(&flusher_mutex);
    flusher_stopping = true;
    pthread_cond_signal(&flusher_wake);
    pthread_mutex_unlock(&flusher_mutex);
}

}  // namespace
