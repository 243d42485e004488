// The run-time formatter: printf-like over an array of typed arguments.
//
// Directives: %s (text), %d (integer, '-' for negatives), %x (integer in upper-case hex, a negative
// one as the eight digits of its 32-bit two's complement), each with an optional width, written as
// digits or as '*' (taken from the next integer argument; a negative '*' width means none), and
// an optional '-' that aligns left; a width above 1048576 (1 MiB) counts as 1048576, so the text
// stays small enough to hold; "%%" is a percent sign. Anything else raises EConvertError.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rtl {

// One typed argument of a format call.
class TVarRec {
public:
    TVarRec(int value) : value_(static_cast<std::int32_t>(value)) {}
    TVarRec(char c) : value_(std::string(1, c)) {}
    TVarRec(const char* text) : value_(std::string(text ? text : "")) {}
    TVarRec(std::string text) : value_(std::move(text)) {}
    TVarRec(std::string_view text) : value_(std::string(text)) {}
    TVarRec(bool) = delete;  // a flag is no number; say boolstring(flag) or int(flag)

    bool IsInteger() const { return std::holds_alternative<std::int32_t>(value_); }
    bool IsText() const { return std::holds_alternative<std::string>(value_); }
    std::int32_t Integer() const { return std::get<std::int32_t>(value_); }
    const std::string& Text() const { return std::get<std::string>(value_); }

private:
    std::variant<std::int32_t, std::string> value_;
};

// What a caller writes as `{4, 7}` or `{dir}`.
using FormatArgs = std::vector<TVarRec>;

// Raises EConvertError with a message naming the format when a directive does not fit its
// argument, when its letter is unknown, or when the arguments run out.
std::string Format(std::string_view format, const FormatArgs& args);

}  // namespace rtl
