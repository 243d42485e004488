// Bytes of a text shown line by line: a line that is valid UTF-8 shows as UTF-8, any other line as
// Latin-1, so that one odd line garbles only itself and every byte still shows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// CR LF, a lone LF and a lone CR each end a line.
struct ShownLines {
    // The text as UTF-8, line ends kept as they came; empty when `bytes` were valid UTF-8 already
    // and can be shown as they are (`converted` false).
    std::string utf8;
    bool converted = false;
    // The numbers of the lines shown as Latin-1, ascending, counted from `first_line`.
    std::vector<std::int32_t> latin1_lines;
};

ShownLines ShowLines(std::string_view bytes, std::int32_t first_line = 0);

// The bytes of one line shown as Latin-1, back from their UTF-8.
std::string Latin1FromShown(std::string_view utf8);
// Latin-1 bytes as UTF-8, appended to `out`.
void AppendLatin1AsUtf8(std::string_view bytes, std::string& out);

}  // namespace vcl
