// Text helpers with positions counted from 1, and the two text orders.
// A text is a std::string of bytes 0..255; no locale, no multi-byte handling.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// At most `count` characters from position `start`: a start below 1 counts as 1;
// a count of 0 or less, or a start beyond the end, gives the empty text.
std::string Copy(std::string_view text, std::int32_t start, std::int32_t count);
// Everything from position `start` on (same start rules as Copy).
std::string CopyFrom(std::string_view text, std::int32_t start);
// First position of `needle` in `text`, or 0 when absent or when either is empty.
std::int32_t Pos(std::string_view needle, std::string_view text);
// The character at position `pos` (1-based); '\0' outside the text.
char CharAt(std::string_view text, std::int32_t pos);
// Length as a 32-bit count (texts beyond 2^31 bytes are outside the library's domain).
std::int32_t Length(std::string_view text);

// Upper-cases a to z only (minus 32); every other byte stays.
char UpCase(char c);
std::string UpperCase(std::string_view text);

// Case-sensitive order: difference of the first unequal bytes (unsigned, first minus second),
// else difference of the lengths.
std::int32_t CompareStr(std::string_view a, std::string_view b);
// The same after upper-casing a to z on both sides; nothing else is folded.
std::int32_t CompareText(std::string_view a, std::string_view b);
// Equal without regard to case of a to z (lengths must be equal too).
bool SameText(std::string_view a, std::string_view b);

}  // namespace rtl
