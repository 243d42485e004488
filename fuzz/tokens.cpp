// tokenate against a split written out here: at most 30 tokens, the rest of the text dropped,
// entries beyond the count empty; entries outside 1 to 30 raise.
#include "Tovak/Tovak.h"
#include "fuzz_input.h"

#include <stdexcept>
#include <vector>

// Checks Tovak::tokenate against a split built here: at most 30 words, 1-based entries, entries
// past the count empty, and std::out_of_range outside 1 to 30.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    // The first value read picks the entry probed by the range check below; any int32, negative
    // ones included, can arrive here.
    const std::int32_t index = input.number();
    const std::string text = input.rest();
    std::vector<std::string> words;
    bool inside = false;
    // Builds the expected split: a word runs until the next tab, newline, carriage return or
    // space, so "a  bc\t" gives {"a", "bc"}.
    for (const char c : text) {
        const bool blank = c == '\t' || c == '\n' || c == '\r' || c == ' ';
        if (blank) {
            // The first blank after the thirtieth word ends the scan, so a thirty-first word is
            // never started; a word ended by the end of the text needs no blank.
            if (inside && words.size() == 30) break;
            inside = false;
        } else if (inside) {
            words.back() += c;
        } else {
            words.emplace_back(1, c);
            inside = true;
        }
    }
    Tovak::tokenate(text);
    FUZZ_CHECK(Tovak::tokens == static_cast<std::int32_t>(words.size()));
    // Entries are 1-based, and every position past the word count must read as an empty string.
    for (std::int32_t i = 1; i <= Tovak::TokenArray::size; ++i)
        FUZZ_CHECK(Tovak::tokenarray[i] ==
                   (static_cast<std::size_t>(i) <= words.size() ? words[static_cast<std::size_t>(i) - 1] : ""));
    bool raised = false;
    try {
        static_cast<void>(Tovak::tokenarray[index]);
    } catch (const std::out_of_range&) {
        raised = true;
    }
    // Only an index from 1 to 30 may be read without std::out_of_range.
    FUZZ_CHECK(raised == (index < 1 || index > 30));
    return 0;
}
