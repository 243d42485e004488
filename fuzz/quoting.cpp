// Quoting and command words: quotate and unquote undo each other, quoteword reads back what
// quotate wrote, and each agrees with its rule where the rule is short to write.
#include "Tovak/Tovak.h"
#include "fuzz_input.h"

namespace {

bool has_adjacent_quotes(const std::string& text) { return text.find("\"\"") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::string text = input.text(12000);
    const std::string rest = input.text();

    // quotate: quotes doubled (each keeping at most 10000 characters behind it), then enclosed;
    // left alone when quoting is not needed.
    const std::string always = Tovak::quotate(text, false);
    FUZZ_CHECK(always.size() >= 2 && always.front() == '"' && always.back() == '"');
    const bool needed = text.find(' ') != std::string::npos || (!text.empty() && text[0] == '"');
    FUZZ_CHECK(Tovak::quotate(text, true) == (needed ? always : text));
    if (text.size() <= 10000) {
        std::string doubled;
        for (const char c : text) {
            if (c == '"') doubled += '"';
            doubled += c;
        }
        FUZZ_CHECK(always == "\"" + doubled + "\"");
        // quoteword reads the first word back from a quoted one, whatever follows.
        FUZZ_CHECK(Tovak::quoteword(always + " " + rest) == text);
        // unquote takes it back when no quotes were adjacent and the quoted text is short enough
        // for every removal to keep all of it (each keeps at most 255 characters behind it).
        if (!has_adjacent_quotes(text) && always.size() <= 257) FUZZ_CHECK(Tovak::unquote(always) == text);
    }

    // unquote never leaves two adjacent quotes, and without quotes it changes nothing.
    const std::string bare = Tovak::unquote(text);
    FUZZ_CHECK(!has_adjacent_quotes(bare));
    if (text.find('"') == std::string::npos) FUZZ_CHECK(bare == text);

    // quoteword of an unquoted start: the characters up to the first whitespace.
    if (text.empty() || text[0] != '"') {
        const std::size_t end = text.find_first_of(" \t\r\n");
        FUZZ_CHECK(Tovak::quoteword(text) == text.substr(0, end));
    }
    return 0;
}
