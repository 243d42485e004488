// The run-time library's exception classes: every error carries a message text.
#pragma once
#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A format text that does not fit its arguments.
class EConvertError : public Exception {
    using Exception::Exception;
};
// Reading or writing a stream failed.
class EStreamError : public Exception {
    using Exception::Exception;
};
// A string list was asked for an item it does not have, or refused a duplicate.
class EStringListError : public Exception {
    using Exception::Exception;
};
// An input/output operation of the system failed (a directory change, a file that cannot be read).
class EInOutError : public Exception {
    using Exception::Exception;
};

}  // namespace rtl
