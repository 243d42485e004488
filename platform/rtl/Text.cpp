/*
 * String routines that count positions from 1, as Copy, CopyFrom, Pos and CharAt do. Out-of-range
 * input gives "", 0 or '\0' instead of failing. CompareStr and CompareText share one comparison
 * loop that differs only in how each byte is folded. CompareText and SameText ignore the case of
 * ASCII letters alone.
 */
#include "rtl/Text.h"

#include <algorithm>

namespace rtl {

std::int32_t Length(std::string_view text) { return static_cast<std::int32_t>(text.size()); }

std::string Copy(std::string_view text, std::int32_t start, std::int32_t count) {
    // Start is raised to 1 but count is not reduced: Copy("abc", 0, 2) gives "ab". substr clamps a
    // count past the end: Copy("abc", 2, 10) gives "bc".
    if (start < 1) start = 1;
    if (count <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
    return std::string(text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count)));
}

std::string CopyFrom(std::string_view text, std::int32_t start) {
    if (start < 1) start = 1;
    if (static_cast<std::size_t>(start) > text.size()) return {};
    return std::string(text.substr(static_cast<std::size_t>(start) - 1));
}

std::int32_t Pos(std::string_view needle, std::string_view text) {
    // An empty needle gives 0, not 1.
    if (needle.empty() || text.empty()) return 0;
    const auto at = text.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at) + 1;
}

char CharAt(std::string_view text, std::int32_t pos) {
    if (pos < 1 || static_cast<std::size_t>(pos) > text.size()) return '\0';
    return text[static_cast<std::size_t>(pos) - 1];
}

char UpCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Only a to z change; bytes above 127 pass through unchanged.
    return (u >= 'a' && u <= 'z') ? static_cast<char>(u - 32) : c;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpCase);
    return out;
}

namespace {
template <typename Fold>
std::int32_t compare(std::string_view a, std::string_view b, Fold fold) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<unsigned char>(fold(a[i]));
        const int y = static_cast<unsigned char>(fold(b[i]));
        // This is the difference of the first unequal folded bytes. "a" against "B" gives 65-66 =
        // -1 under CompareText but 97-66 = 31 under CompareStr.
        if (x != y) return x - y;
    }
    // Lengths beyond 2^31 are outside the domain; the difference of the lengths decides.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a.size()) - static_cast<std::int64_t>(b.size()));
}
}  // namespace

std::int32_t CompareStr(std::string_view a, std::string_view b) {
    return compare(a, b, [](char c) { return c; });
}

std::int32_t CompareText(std::string_view a, std::string_view b) { return compare(a, b, UpCase); }

// Unequal lengths answer at once, without a comparison.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

}  // namespace rtl
