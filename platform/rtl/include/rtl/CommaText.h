// The comma-text grammar that string lists read and the library's command-line splitter follows:
// items separated by a comma or by blanks, a double-quoted item with its doubled quotes made one.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

struct CommaItem {
    std::string text;  // the item; a quoted one without its quotes, a doubled quote made one
    std::size_t end;   // the index just behind its last character (a closing quote included)
};

// The item at or after index `from`: codes 1 to 32 are skipped first; a quoted item runs to the
// next undoubled double quote, or to the end when it is never closed; any other runs up to the
// first code of 32 or less (a zero byte too) or comma. Nothing when only skipped codes remain.
std::optional<CommaItem> NextCommaItem(std::string_view text, std::size_t from = 0);

// Every item of the text in order: between two items one comma, blanks around it, or blanks
// alone separate. So "a, ,b" holds "a", "" and "b", and a comma at the end adds no item. The text
// ends at its first zero byte.
std::vector<std::string> CommaItems(std::string_view text);

}  // namespace rtl
