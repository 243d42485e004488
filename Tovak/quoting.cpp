// Quoting and command words: file names in double quotes, a double quote inside written twice.
#include "Tovak/Tovak.h"

#include "internal/file_exists.h"
#include "rtl/CommaText.h"
#include "rtl/FileName.h"
#include "rtl/Text.h"

#include <cstdint>
#include <optional>

namespace Tovak {

namespace {

constexpr char quote = '"';
// How much unquote keeps behind a leading quote, and how much of the rest headtail hands back.
constexpr std::int32_t unquote_keep = 10000;
constexpr std::int32_t tail_keep = 5000;

}  // namespace

std::string unquote(const std::string& text) {
    std::string out = text;
    if (es(out, 1) == quote) out = rtl::Copy(out, 2, unquote_keep);
    if (!out.empty() && lastchar(out, 1)[0] == quote) out.pop_back();
    for (std::int32_t pair = rtl::Pos("\"\"", out); pair != 0; pair = rtl::Pos("\"\"", out)) removecharacter(out, pair);
    return out;
}

std::string quoteword(const std::string& text) {
    const std::int32_t length = rtl::Length(text);
    std::string word;
    if (es(text, 1) == quote) {
        for (std::int32_t at = 2; at <= length; ++at) {
            const char c = es(text, at);
            if (c == quote) {
                if (es(text, at + 1) != quote) break;
                ++at;
            }
            word += c;
        }
        return word;
    }
    for (std::int32_t at = 1; at <= length && !isspace(es(text, at)); ++at) word += es(text, at);
    return word;
}

std::string quotate(const std::string& text, bool only_when_needed) {
    if (only_when_needed && rtl::Pos(" ", text) == 0 && es(text, 1) != quote) return text;
    std::string inner = text;
    std::int32_t at = 1;
    while (at <= rtl::Length(inner)) {
        if (es(inner, at) == quote) {
            addcharacter(inner, at, quote);
            at += 2;
        } else {
            ++at;
        }
    }
    return quote + inner + quote;
}

void headtail(const std::string& text, std::string& head, std::string& tail) {
    // Without an item (nothing but codes 1 to 32) the string list's index error for item 0
    // reaches the caller before head or tail is touched. A zero byte is not passed over: the
    // first item is then empty and ends before it.
    const std::optional<rtl::CommaItem> first = rtl::NextCommaItem(text);
    if (!first) static_cast<void>(wyx_slist()->Strings(0));
    // The head is the text up to the end of that item, quotes and all, so head and tail never
    // overlap and together give the text back.
    const auto end = static_cast<std::int32_t>(first->end);
    head = rtl::Copy(text, 1, end);
    tail = rtl::Copy(text, end + 1, tail_keep);
}

bool FileExists_unq(const std::string& text) { return detail::file_exists(unquote(text)); }

bool isbatch(const std::string& text) {
    // The extension's dot must come after the last separator (and, with drives, the last colon).
    const std::string extension = rtl::ExtractFileExt(unquote(text));
    return rtl::SameText(extension, ".bat") || (rtl::SameText(extension, ".cmd") && os_isxp());
}

}  // namespace Tovak
