/*
 * Runs a thread that checks elapsed time and resident memory every 2 ms until the destructor sets
 * done_. On either limit, it kills every child and ends the process with _Exit(3), which skips
 * destructors and exit handlers, so a test that hangs never gets control back. done_ is shared
 * under mutex_, and the condition variable wakes the thread early when it changes.
 */
#include "test_support/watchdog.h"

#include "test_support/child_process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace test_support {

namespace {

// This program's resident memory in bytes, from /proc/self/statm; 0 when it cannot be read.
std::size_t resident_bytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long size = 0;
    unsigned long resident = 0;
    const bool read = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
    std::fclose(statm);
    // The second statm field counts resident pages, so it is multiplied by the page size.
    return read ? resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace

// thread_ is declared last, so the mutex, condition variable and done_ exist before the thread
// starts using them.
Watchdog::Watchdog(std::string what, std::chrono::milliseconds limit, std::size_t memory_growth)
    : what_(std::move(what)), thread_([this, limit, memory_growth] { watch(limit, memory_growth); }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        // done_ is set under the lock, so the thread's wait_for predicate cannot miss the change
        // between its check and its sleep.
        done_ = true;
    }
    done_changed_.notify_all();
    thread_.join();
}

void Watchdog::watch(std::chrono::milliseconds limit, std::size_t memory_growth) {
    // The memory baseline is taken when the thread starts, so only growth after that point counts.
    const std::size_t start = resident_bytes();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    // Looked at often: memory that runs away fills gigabytes in a second.
    while (!done_changed_.wait_for(lock, std::chrono::milliseconds(2), [this] { return done_; })) {
        const char* why = nullptr;
        if (std::chrono::steady_clock::now() >= deadline)
            why = "ran out of time";
        else if (resident_bytes() > start + memory_growth)
            why = "ran out of memory";
        if (!why) continue;
        std::fprintf(stderr, "watchdog: %s %s; ending the test program\n", what_.c_str(), why);
        std::fflush(stderr);
        // Children are killed first, because _Exit does not run the ChildProcess destructors that
        // would stop them.
        kill_every_child();
        std::_Exit(3);
    }
}

}  // namespace test_support
