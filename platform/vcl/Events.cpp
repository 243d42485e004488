#include "vcl/Events.h"

#include "rtl/Exception.h"

#include <cstdio>
#include <utility>

namespace vcl {

namespace {

// A plain pointer: set before main by the application object, whatever the order of statics.
ExceptionHandler exception_handler = nullptr;

void hand_on(const std::exception& e) noexcept {
    if (exception_handler) {
        try {
            exception_handler(e);
            return;
        } catch (...) {}
    }
    std::fprintf(stderr, "%s\n", e.what());
}

}  // namespace

void Guarded(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        hand_on(e);
    } catch (...) {
        hand_on(rtl::Exception("Unknown exception"));
    }
}

void FireEvent(const TNotifyEvent& handler, rtl::TObject* sender) noexcept {
    if (!handler) return;
    Guarded([&] { handler(sender); });
}

ExceptionHandler SetExceptionHandler(ExceptionHandler handler) { return std::exchange(exception_handler, handler); }

}  // namespace vcl
