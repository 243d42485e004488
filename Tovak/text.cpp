// Text and character helpers: byte classes, filters, line ends, bounded searches and edits.
#include "Tovak/Tovak.h"

#include "rtl/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace Tovak {

namespace {

// How much of a text a search looks at, and how much an edit keeps behind its point.
constexpr std::int32_t ipos_window = 255;
// The search windows differ: ipos looks at 255 characters from its start and position at 5000, so
// the same needle further out is found only by position.
constexpr std::int32_t position_window = 5000;
constexpr std::int32_t removecharacter_keep = 255;
constexpr std::int32_t uncontrol_keep = 10000;
constexpr std::int32_t addcharacter_keep = 10000;
constexpr std::int32_t separator_piece = 500;
// How many line ends unline takes off: delineend that many times over.
constexpr int unline_passes = 5;

// Each byte gets at most one of these bits, since the digit, letter and blank ranges do not
// overlap.
enum : std::uint8_t { kDigit = 1, kSpace = 2, kLower = 4, kUpper = 8 };

// Only ASCII digits, letters and tab, line feed, carriage return and space get a class; every
// other byte, including vertical tab, form feed and codes 128 to 255, gets none, so isspace treats
// them as ordinary characters.
constexpr std::array<std::uint8_t, 256> make_classes() {
    std::array<std::uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; ++c) table[c] |= kDigit;
    for (int c = 'a'; c <= 'z'; ++c) table[c] |= kLower;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] |= kUpper;
    for (int c : {'\t', '\n', '\r', ' '}) table[c] |= kSpace;
    return table;
}
constexpr std::array<std::uint8_t, 256> classes = make_classes();

// The cast to unsigned char makes bytes above 127 index entries 128 to 255 instead of a negative
// position.
bool has(char c, std::uint8_t what) { return (classes[static_cast<unsigned char>(c)] & what) != 0; }

// The text becomes its first `at` - 1 characters followed by at most `keep` characters from
// `at` + 1 on. `at` lies within the text.
void cut_at(std::string& text, std::int32_t at, std::int32_t keep) {
    // Positions are 1-based as in rtl; for example "abcdef" with at 3 and keep 2 loses 'c' to give
    // "abdef", then is cut to 2 + 2 characters, "abde".
    const auto index = static_cast<std::size_t>(at) - 1;
    text.erase(index, 1);
    text.resize(std::min(text.size(), index + static_cast<std::size_t>(keep)));
}

// The first occurrence of `needle` within `window` characters from `start`, as a position in the
// whole text. A start below 1 windows from position 1 yet still offsets the result, so such a
// call can give 0 or a negative number for a found needle; nobody in the library calls so.
std::int32_t find_in_window(std::string_view needle, std::int32_t start, std::string_view text, std::int32_t window) {
    // Pos answers within the copied window; adding start - 1 maps it back, so "c" in "abcabc" from
    // 4 is found at 3 in "abc" and reported as 6.
    const std::int32_t at = rtl::Pos(needle, rtl::Copy(text, start, window));
    if (at == 0) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at) + static_cast<std::uint32_t>(start) - 1u);
}

template <typename Keep>
std::string filtered(const std::string& text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (keep(c)) out += c;
    return out;
}

}  // namespace

bool isdigit(char c) { return has(c, kDigit); }
bool isspace(char c) { return has(c, kSpace); }
bool ischar(char c) { return !isspace(c); }
// Space is not printable here, while bytes from 128 up are.
bool isprint(char c) { return static_cast<unsigned char>(c) >= 32 && ischar(c); }
void makeupper(char& c) { c = rtl::UpCase(c); }

std::string despace(const std::string& text) {
    return filtered(text, [](char c) { return !isspace(c); });
}

std::string ualphan(const std::string& text) {
    std::string out = filtered(text, [](char c) { return has(c, kDigit | kLower | kUpper); });
    for (char& c : out) makeupper(c);
    return out;
}

std::string unlower(const std::string& text) {
    return filtered(text, [](char c) { return !has(c, kLower); });
}

// Only the space character separates words, so "  ab\tc d" gives "ab\tc".
std::string getaword(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto end = text.find(' ', first);
    return text.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

// After a cut the next byte has moved into at, so at stays put; each cut also drops everything
// beyond 10000 characters after it. The result tells whether any byte outside 32 to 126 was
// removed.
bool uncontrol(std::string& text) {
    bool removed = false;
    std::int32_t at = 1;
    while (at <= rtl::Length(text)) {
        const auto code = static_cast<unsigned char>(rtl::CharAt(text, at));
        if (code >= 32 && code <= 126) {
            ++at;
            continue;
        }
        cut_at(text, at, uncontrol_keep);
        removed = true;
    }
    return removed;
}

std::string spaces(std::int32_t count) {
    return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

// The last two characters go whenever the one before last is a carriage return: "ab\r\n" gives
// "ab", while "ab\n" is returned unchanged.
std::string delineend(const std::string& text) {
    const std::int32_t length = rtl::Length(text);
    if (length >= 2 && rtl::CharAt(text, length - 1) == '\r') return rtl::Copy(text, 1, length - 2);
    return text;
}

// Five passes remove at most five trailing CR LF pairs.
std::string unline(const std::string& text) {
    std::string out = text;
    for (int pass = 0; pass < unline_passes; ++pass) out = delineend(out);
    return out;
}

char es(const std::string& text, std::int32_t position) { return rtl::CharAt(text, position); }

std::string lastchar(const std::string& text, std::int32_t n) {
    // n counts from the end, 1 being the last character; out of range yields a one-byte string
    // holding zero, never an empty one, so callers reading [0] get a zero byte.
    if (n < 1 || n > rtl::Length(text)) return std::string(1, '\0');
    return std::string(1, rtl::CharAt(text, rtl::Length(text) - n + 1));
}

std::int32_t ipos(const std::string& needle, std::int32_t start, const std::string& text) {
    return find_in_window(needle, start, text, ipos_window);
}

std::int32_t position(std::int32_t start, const std::string& needle, const std::string& text) {
    return find_in_window(needle, start, text, position_window);
}

void removecharacter(std::string& text, std::int32_t position) {
    // A position past the end changes nothing; one below 1 removes the first character.
    if (text.empty() || position > rtl::Length(text)) return;
    cut_at(text, std::max<std::int32_t>(position, 1), removecharacter_keep);
}

void addcharacter(std::string& text, std::int32_t position, char c) {
    // Positions beyond the end append: "abc" with position 9 becomes 4 and gives "abcX". The text
    // is first cut to 10000 characters behind the point, then the character is inserted.
    const std::int32_t at = std::clamp<std::int32_t>(position, 1, rtl::Length(text) + 1);
    const auto index = static_cast<std::size_t>(at) - 1;
    text.resize(std::min(text.size(), index + static_cast<std::size_t>(addcharacter_keep)));
    text.insert(index, 1, c);
}

void replacechar(char old_char, char new_char, std::string& text) {
    std::replace(text.begin(), text.end(), old_char, new_char);
}

// Without a comma the answer is empty; otherwise up to 500 characters after the first comma.
std::string commaoid(const std::string& text) {
    const std::int32_t comma = rtl::Pos(",", text);
    return comma == 0 ? std::string() : rtl::Copy(text, comma + 1, separator_piece);
}

// Without a colon both text and number stay as they were.
void colonoid(std::string& text, std::int32_t& number) {
    const std::int32_t colon = rtl::Pos(":", text);
    if (colon == 0) return;
    text = rtl::Copy(text, colon + 1, separator_piece);
    number = wyxStrToInt(text);
}

namespace {
std::string_view leading(const std::string& text, std::int32_t n) {
    // n of zero or less gives an empty view; a larger n than the text is clamped by substr.
    return std::string_view(text).substr(0, n > 0 ? static_cast<std::size_t>(n) : 0);
}
}  // namespace

std::int32_t CompareStrN(const std::string& a, const std::string& b, std::int32_t n) {
    return rtl::CompareStr(leading(a, n), leading(b, n));
}

std::int32_t CompareTextN(const std::string& a, const std::string& b, std::int32_t n) {
    return rtl::CompareText(leading(a, n), leading(b, n));
}

bool isdefault(const std::string& text) { return rtl::SameText(text, "DEFAULT"); }

}  // namespace Tovak
