// The blank-separated tokenizer and the reader of token files with comment lines.
#include "Tovak/Tovak.h"

namespace Tovak {

void tokenate(const std::string& text) {
    // A copy: the caller may hand in one of the entries that are about to be emptied.
    const std::string line = text;
    tokenarray.clear();
    tokens = 0;
    bool inside = false;
    for (const char c : line) {
        if (!isspace(c)) {
            if (inside) {
                tokenarray[tokens] += c;
            } else {
                ++tokens;
                tokenarray[tokens] = std::string(1, c);
                inside = true;
            }
        } else if (inside) {
            if (tokens == TokenArray::size) return;  // the rest of the line is dropped
            inside = false;
        }
    }
}

bool tokenhget(std::int32_t handle) {
    for (;;) {
        if (!hgets(handle, tokenstr)) return false;
        if (tokenstr.empty() || tokenstr.front() == ';') continue;  // empty or comment line
        tokenate(tokenstr);
        return true;
    }
}

}  // namespace Tovak
