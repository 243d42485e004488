#include "rtl/ShellWords.h"

namespace rtl {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside double quotes a backslash keeps only these.
bool escapable_in_double_quotes(char c) { return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n'; }

}  // namespace

bool SplitShellWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    words.clear();
    error.clear();
    std::string word;
    bool in_word = false;  // a word has begun, though it may still be empty ('')
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (blank(c)) {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
            continue;
        }
        // Keeping the old state lets "a \<newline> b" give "a" and "b", with no empty word between
        // them.
        const bool was_in_word = in_word;
        in_word = true;
        if (c == '\\') {
            // A backslash that ends the text stays in the word as itself.
            if (i + 1 == size) {
                word += '\\';
            } else if (text[++i] != '\n') {
                word += text[i];
            } else {
                in_word = was_in_word;  // a continued line joins what is around it
            }
        } else if (c == '\'') {
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string::npos) {
                error = "a single quote (') is not closed";
                words.clear();
                return false;
            }
            // For "'ab'" at i=0, close is 3, so two characters, "ab", are appended. "''" appends
            // nothing but still yields an empty word, since in_word is set.
            word.append(text, i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == size) {
                    error = "a double quote (\") is not closed";
                    words.clear();
                    return false;
                }
                if (text[i] == '"') break;
                // Any other backslash stays in the word; the next loop pass copies the character
                // after it.
                if (text[i] == '\\' && i + 1 < size && escapable_in_double_quotes(text[i + 1])) {
                    ++i;
                    if (text[i] != '\n') word += text[i];
                } else {
                    word += text[i];
                }
            }
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to push it.
    if (in_word) words.push_back(std::move(word));
    return true;
}

}  // namespace rtl
