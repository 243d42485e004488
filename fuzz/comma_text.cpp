// The comma-text grammar: it ends on every input, a zero byte ends the text, no item holds more
// than the text did, and any list of texts written as quoted items reads back as that list.
#include "fuzz_input.h"

#include "rtl/CommaText.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

// Each item in quotes with its quotes doubled, joined by `separator`.
std::string quoted_list(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += separator;
        text += '"';
        for (const char c : items[i]) text += c == '"' ? std::string(2, '"') : std::string(1, c);
        text += '"';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint8_t choice = input.byte();
    const std::string whole = input.rest();
    const std::string cut = whole.substr(0, whole.find('\0'));

    const std::vector<std::string> items = rtl::CommaItems(whole);
    FUZZ_CHECK(items == rtl::CommaItems(cut));
    std::size_t held = 0;
    for (const std::string& item : items) {
        FUZZ_CHECK(item.find('\0') == std::string::npos);
        held += item.size();
    }
    FUZZ_CHECK(held <= cut.size());
    FUZZ_CHECK(items.size() <= cut.size());

    // Written out again as quoted items, they read back the same, whatever separates them.
    const char* const separators[] = {",", ", ", " ", "\t,\n", " , "};
    const std::string separator = separators[choice % std::size(separators)];
    FUZZ_CHECK(rtl::CommaItems(quoted_list(items, separator)) == items);

    // So does any list of texts without zero bytes: here the pieces of the input between them.
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t zero = whole.find('\0'); zero != std::string::npos; zero = whole.find('\0', from)) {
        pieces.push_back(whole.substr(from, zero - from));
        from = zero + 1;
    }
    pieces.push_back(whole.substr(from));
    FUZZ_CHECK(rtl::CommaItems(quoted_list(pieces, separator)) == pieces);
    return 0;
}
