// Hang countdown, interval timer and responsive wait.
#include "Tovak/Tovak.h"
#include "internal/timing_seam.h"

#include "vcl/Application.h"
#include "win32/windows.h"

#include <algorithm>

namespace Tovak {

namespace {

std::function<std::uint32_t()>& tick_source() {
    static std::function<std::uint32_t()> source;
    return source;
}

std::uint32_t ticks() { return tick_source() ? tick_source()() : win32::GetTickCount(); }

// Milliseconds since the record was armed, wrapping in 32 bits, read as signed.
std::int32_t elapsed(const TICKTIME& record, std::uint32_t now) {
    return static_cast<std::int32_t>(now - static_cast<std::uint32_t>(record.start));
}

// The shortest interval delayed arms, and the longest wait mswait makes.
constexpr std::int32_t shortest_interval_ms = 60;
constexpr std::int32_t longest_wait_ms = 10000;

std::int32_t hang_countdown = 0;
bool waiting = false;

}  // namespace

void detail::SetTickSource(std::function<std::uint32_t()> source) { tick_source() = std::move(source); }

bool hung(std::int32_t n) {
    if (n > 0) {
        hang_countdown = n;
        return false;
    }
    if (hang_countdown == 0) return true;
    --hang_countdown;
    return hang_countdown == 0;
}

bool delayed(TICKTIME& record, std::int32_t ms) {
    const std::uint32_t now = ticks();
    if (ms > 0) {
        record.interval = std::max<std::int32_t>(ms, shortest_interval_ms);
        record.start = static_cast<std::int32_t>(now);
        return false;
    }
    return elapsed(record, now) >= record.interval;
}

void mswait(std::int32_t ms) {
    // A wait already under way further up the stack (a handler it ran called us): return.
    if (waiting || ms <= 0) return;
    waiting = true;
    struct Clear {
        ~Clear() { waiting = false; }
    } clear;
    TICKTIME record;
    delayed(record, std::min<std::int32_t>(ms, longest_wait_ms));
    // Handle messages as they come; sleep in the event dispatcher until the interval is over.
    while (!delayed(record, 0)) {
        const std::int32_t left = record.interval - elapsed(record, ticks());
        vcl::Application.WaitForMessages(std::max<std::int32_t>(left, 1));
    }
}

}  // namespace Tovak
