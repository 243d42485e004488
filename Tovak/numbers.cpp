// Number text and safe formatting: the formatter that never raises, and forgiving number readers.
#include "Tovak/Tovak.h"

#include "rtl/Text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Tovak {

namespace {

// How much of a text the number readers look at behind a prefix or the first digit.
constexpr std::int32_t number_piece = 500;

constexpr char fallback_format[] = "Format() error in program!\r\nError:\r\n%s\r\nFormat:\r\n%s";

// The digit value of a hex digit, or -1.
int hex_digit(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// A formatted number with its blank fill turned into zeros (a minus sign stays behind them).
std::string zero_filled(const char* format, std::int32_t value, std::int32_t width) {
    std::string out = safe_format(format, {width, value});
    std::replace(out.begin(), out.end(), ' ', '0');
    return out;
}

}  // namespace

std::string safe_format(const std::string& format, const rtl::FormatArgs& args) {
    try {
        return rtl::Format(format, args);
    } catch (const rtl::Exception& error) {
        return rtl::Format(fallback_format, {error.Message(), format});
    }
}

std::string formatint(std::int32_t value, std::int32_t width) { return zero_filled("%*d", value, width); }

std::string formathex(std::int32_t value, std::int32_t width) { return zero_filled("%*x", value, width); }

std::int32_t hextoint(const std::string& text) {
    std::uint32_t value = 0;  // wraps: only the last eight digits count
    for (char c : text) {
        const int digit = hex_digit(c);
        if (digit < 0) break;
        value = value * 16u + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t hexoid(const std::string& text) {
    if (rtl::CharAt(text, 1) == '$') return hextoint(rtl::Copy(text, 2, number_piece));
    return wyxStrToInt(text);
}

std::int32_t wyxStrToInt(const std::string& text) {
    std::uint32_t value = 0;  // wraps silently at 32 bits
    bool negative = false;
    for (char c : text) {
        if (c == ' ') continue;
        if (c == '-') {
            negative = true;
        } else if (isdigit(c)) {
            value = value * 10u + static_cast<std::uint32_t>(c - '0');
        } else {
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t wyxi(const std::string& text, std::int32_t position, std::int32_t count) {
    return wyxStrToInt(rtl::Copy(text, position, count));
}

std::int32_t firstnumber(const std::string& text) {
    const auto digit = std::find_if(text.begin(), text.end(), [](char c) { return isdigit(c); });
    if (digit == text.end()) return 0;
    const auto at = static_cast<std::int32_t>(digit - text.begin()) + 1;
    return wyxStrToInt(rtl::Copy(text, at, number_piece));
}

bool ishex(char c) { return hex_digit(c) >= 0; }

bool ishexString(const std::string& text) { return std::all_of(text.begin(), text.end(), ishex); }

std::string boolstring(bool flag) { return flag ? "true" : "false"; }

void intrange(std::int32_t low, std::int32_t high, std::int32_t& value) {
    if (value < low) value = low;
    if (value > high) value = high;
}

void longrange(std::int32_t low, std::int32_t high, std::int32_t& value) { intrange(low, high, value); }

void wordrange(std::uint16_t low, std::uint16_t high, std::uint16_t& value) {
    if (value < low) value = low;
    if (value > high) value = high;
}

std::int32_t lowest(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

void switchint(std::int32_t& a, std::int32_t& b) { std::swap(a, b); }

void flip(bool& flag) { flag = !flag; }

}  // namespace Tovak
