// headtail: head and tail join back into the text (as far as the tail's bound lets them), the head
// ends with the first item, and only a text without an item raises.
#include "Tovak/Tovak.h"
#include "fuzz_input.h"

#include "rtl/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::string text = input.rest();
    bool item = false;
    std::size_t skipped = 0;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 1 && code <= 32) {
            if (!item) ++skipped;
            continue;
        }
        item = true;
    }
    std::string head = "unchanged head";
    std::string tail = "unchanged tail";
    try {
        Tovak::headtail(text, head, tail);
    } catch (const rtl::EStringListError&) {
        FUZZ_CHECK(!item);
        FUZZ_CHECK(head == "unchanged head" && tail == "unchanged tail");
        return 0;
    }
    FUZZ_CHECK(item);
    FUZZ_CHECK(head.size() >= skipped && head.size() <= text.size());
    FUZZ_CHECK(text.compare(0, head.size(), head) == 0);
    FUZZ_CHECK(tail == text.substr(head.size(), 5000));
    // The head's item: a quoted one runs to its closing quote (or the end), a bare one to the first
    // code of 32 or less or comma.
    const std::string first = text.substr(skipped, head.size() - skipped);
    if (!first.empty() && first[0] != '"') {
        for (const char c : first) FUZZ_CHECK(static_cast<unsigned char>(c) > 32 && c != ',');
        const char after = head.size() < text.size() ? text[head.size()] : ',';
        FUZZ_CHECK(static_cast<unsigned char>(after) <= 32 || after == ',');
    }
    return 0;
}
