// The number readers and writers: what one writes the other reads back, and every reader agrees
// with a rule written out here.
#include "Tovak/Tovak.h"
#include "fuzz_input.h"

#include <algorithm>
#include <climits>

namespace {

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Blanks are passed over, any '-' makes it negative, digits accumulate (wrapping at 32 bits),
// anything else ends it.
std::int32_t model_decimal(const std::string& text) {
    std::uint32_t value = 0;
    bool negative = false;
    for (const char c : text) {
        if (c == ' ') continue;
        if (c == '-') {
            negative = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t model_hex(const std::string& text) {
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = hex_value(static_cast<unsigned char>(c));
        if (digit < 0) break;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::int32_t value = input.int32();
    // Widths near the 1 MiB bound are slow to fill: only a marked input asks for one.
    std::int32_t width = input.number();
    if (width > 4096 && input.byte() != 255) width %= 4096;
    const std::int32_t low = input.number();
    const std::int32_t high = input.number();
    const std::int32_t position = input.number();
    const std::int32_t count = input.number();
    const std::string text = input.rest();

    FUZZ_CHECK(Tovak::wyxStrToInt(text) == model_decimal(text));
    FUZZ_CHECK(Tovak::hextoint(text) == model_hex(text));
    FUZZ_CHECK(Tovak::hexoid(text) ==
               (!text.empty() && text[0] == '$' ? model_hex(text.substr(1, 500)) : model_decimal(text)));
    const std::size_t digit = text.find_first_of("0123456789");
    FUZZ_CHECK(Tovak::firstnumber(text) == (digit == std::string::npos ? 0 : model_decimal(text.substr(digit, 500))));
    FUZZ_CHECK(Tovak::ishexString(text) == std::all_of(text.begin(), text.end(), [](char c) {
                   return hex_value(static_cast<unsigned char>(c)) >= 0;
               }));
    for (const char c : text.substr(0, 8))
        FUZZ_CHECK(Tovak::ishex(c) == (hex_value(static_cast<unsigned char>(c)) >= 0));
    // wyxi reads the substring that the shared rule cuts: a start below 1 counts as 1.
    const std::size_t from = static_cast<std::size_t>(std::max(position, 1));
    const std::string piece =
        count <= 0 || from > text.size() ? std::string() : text.substr(from - 1, static_cast<std::size_t>(count));
    FUZZ_CHECK(Tovak::wyxi(text, position, count) == model_decimal(piece));

    // formatint and formathex give zero-filled texts of at least the width that read back.
    // A width beyond 1 MiB counts as 1 MiB.
    const auto wide = static_cast<std::size_t>(std::clamp(width, 0, 1 << 20));
    const std::string decimal = Tovak::formatint(value, width);
    const std::string plain = std::to_string(value);
    FUZZ_CHECK(decimal.size() == std::max(plain.size(), wide));
    FUZZ_CHECK(decimal.compare(decimal.size() - plain.size(), plain.size(), plain) == 0);
    FUZZ_CHECK(decimal.find_first_not_of('0') == decimal.size() - plain.size() ||
               decimal == std::string(decimal.size(), '0'));
    const std::string hex = Tovak::formathex(value, width);
    FUZZ_CHECK(hex.size() >= wide && hex.size() <= std::max<std::size_t>(8, wide));
    FUZZ_CHECK(Tovak::hextoint(hex) == value);
    if (value >= 0) FUZZ_CHECK(Tovak::wyxStrToInt(decimal) == value);

    FUZZ_CHECK(Tovak::boolstring(value & 1) == ((value & 1) ? "true" : "false"));
    std::int32_t clamped = value;
    Tovak::intrange(low, high, clamped);
    FUZZ_CHECK(clamped == (value < low ? (low > high ? high : low) : value > high ? high : value));
    std::int32_t longer = value;
    Tovak::longrange(low, high, longer);
    FUZZ_CHECK(longer == clamped);
    const auto wlow = static_cast<std::uint16_t>(low);
    const auto whigh = static_cast<std::uint16_t>(high);
    auto word = static_cast<std::uint16_t>(value);
    const std::uint16_t word_before = word;
    Tovak::wordrange(wlow, whigh, word);
    FUZZ_CHECK(word == (word_before < wlow    ? (wlow > whigh ? whigh : wlow)
                        : word_before > whigh ? whigh
                                              : word_before));
    FUZZ_CHECK(Tovak::lowest(low, high) == std::min(low, high));
    std::int32_t x = low;
    std::int32_t y = high;
    Tovak::switchint(x, y);
    FUZZ_CHECK(x == high && y == low);
    return 0;
}
