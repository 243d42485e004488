// Bounds the reproduction of a fault that would hang or eat the machine: a test that reaches the
// fault ends the whole test program with a message, and so fails, instead of hanging the run.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

// While it lives, ends this program (exit code 3, after killing every child) when `limit` passes or
// when the program's resident memory grows by more than `memory_growth` bytes over what it was.
class Watchdog {
public:
    explicit Watchdog(std::string what, std::chrono::milliseconds limit = std::chrono::seconds(10),
                      std::size_t memory_growth = std::size_t{256} << 20);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch(std::chrono::milliseconds limit, std::size_t memory_growth);

    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace test_support
