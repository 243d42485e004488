#include "vcl/LineText.h"

#include "vcl/QtText.h"

#include <algorithm>

namespace vcl {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

}  // namespace

void AppendLatin1AsUtf8(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

std::string Latin1FromShown(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto u = static_cast<unsigned char>(utf8[i]);
        if ((u == 0xC2 || u == 0xC3) && i + 1 < utf8.size()) {
            bytes.push_back(static_cast<char>(((u & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
            ++i;
        } else {
            bytes.push_back(utf8[i]);
        }
    }
    return bytes;
}

ShownLines ShowLines(std::string_view bytes, std::int32_t first_line) {
    ShownLines shown;
    // The usual case, one fast pass: everything is UTF-8 and goes on screen untouched.
    if (IsValidUtf8(bytes)) return shown;
    shown.converted = true;
    shown.utf8.reserve(bytes.size() + bytes.size() / 8);
    std::int32_t line = first_line;
    for (std::size_t start = 0; start < bytes.size();) {
        const auto end = static_cast<std::size_t>(
            std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), is_line_end) - bytes.begin());
        const std::string_view text = bytes.substr(start, end - start);
        if (IsValidUtf8(text)) {
            shown.utf8.append(text);
        } else {
            AppendLatin1AsUtf8(text, shown.utf8);
            shown.latin1_lines.push_back(line);
        }
        std::size_t next = end;
        if (next < bytes.size()) {
            next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
            shown.utf8.append(bytes.substr(end, next - end));
            ++line;
        }
        start = next;
    }
    return shown;
}

}  // namespace vcl
