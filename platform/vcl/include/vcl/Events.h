// Event handlers and the guard they run in: the bottom floor of the GUI layer, so that every
// control can fire its events without knowing the application object above it.
#pragma once
#include "rtl/Object.h"

#include <exception>
#include <functional>

namespace vcl {

using TNotifyEvent = std::function<void(rtl::TObject* sender)>;

// Runs an event handler; an exception that escapes it goes to the exception handler and the
// program goes on. Qt never sees an exception.
void Guarded(const std::function<void()>& handler) noexcept;
// Runs `handler`, when there is one, with `sender`, inside the guard.
void FireEvent(const TNotifyEvent& handler, rtl::TObject* sender) noexcept;

// Who is shown an exception that escaped a handler: the application object installs its own
// (Application.ShowException). Without one, or when it fails itself, the message goes to
// standard error. Returns the handler it replaces.
using ExceptionHandler = void (*)(const std::exception& e);
ExceptionHandler SetExceptionHandler(ExceptionHandler handler);

}  // namespace vcl
