// Words of a command line written as for a POSIX shell, with its quoting and nothing more.
#pragma once
#include <string>
#include <vector>

namespace rtl {

// Splits `text` into words the way a POSIX shell splits them by its quoting alone:
// - blanks (space, tab, newline) outside quotes separate words; pieces that touch form one word;
// - '...' keeps every byte up to the next ' as it is;
// - "..." keeps every byte, except that a backslash before $ ` " \ keeps that byte alone and a
//   backslash before a newline drops both;
// - outside quotes a backslash keeps the next byte as it is, drops a newline after it, and is
//   kept itself at the very end;
// - nothing else is special: $, `, ;, |, &, <, >, *, ?, ~, #, ( and ) are plain bytes.
// An empty pair of quotes is an empty word. False, with `error` saying why and `words` empty, on
// a quote left open.
bool SplitShellWords(const std::string& text, std::vector<std::string>& words, std::string& error);

}  // namespace rtl
