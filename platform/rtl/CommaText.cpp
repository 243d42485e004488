#include "rtl/CommaText.h"

namespace rtl {

namespace {

constexpr char quote = '"';

// Codes 1 to 32: what comes before an item and around its separator.
bool skipped(std::string_view text, std::size_t at) {
    return at < text.size() && static_cast<unsigned char>(text[at]) >= 1 && static_cast<unsigned char>(text[at]) <= 32;
}

}  // namespace

std::optional<CommaItem> NextCommaItem(std::string_view text, std::size_t from) {
    std::size_t at = from;
    while (skipped(text, at)) ++at;
    if (at >= text.size()) return std::nullopt;
    CommaItem item;
    if (text[at] == quote) {
        for (++at; at < text.size(); ++at) {
            if (text[at] != quote) {
                item.text += text[at];
            } else if (at + 1 < text.size() && text[at + 1] == quote) {
                item.text += quote;  // a doubled quote stands for one
                ++at;
            } else {
                ++at;  // behind the closing quote
                break;
            }
        }
    } else {
        const std::size_t start = at;
        while (at < text.size() && static_cast<unsigned char>(text[at]) > 32 && text[at] != ',') ++at;
        item.text.assign(text.substr(start, at - start));
    }
    item.end = at;
    return item;
}

std::vector<std::string> CommaItems(std::string_view text) {
    // The text ends at its first zero byte, as the character string it stands for does; past one,
    // every look would find an empty item at the zero and never move on.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> items;
    std::size_t at = 0;
    while (auto item = NextCommaItem(text, at)) {
        items.push_back(std::move(item->text));
        at = item->end;
        while (skipped(text, at)) ++at;
        if (at < text.size() && text[at] == ',') ++at;
    }
    return items;
}

}  // namespace rtl
