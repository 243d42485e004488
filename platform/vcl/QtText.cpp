/*
 * Converts between byte strings and QString. Bytes that form valid UTF-8 are read as UTF-8 and any
 * others as Latin-1, and FromQString picks whichever encoding reads back through that same rule.
 * ShownText keeps the bytes behind a shown QString, so that unedited text returns its exact bytes.
 * QtIndex and ByteIndex map offsets between bytes and QString's UTF-16 units on the same rule: in
 * bytes that are not valid UTF-8, each byte is one unit.
 */
#include "vcl/QtText.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vcl {

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 when none starts there
// (no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    // The bounds check makes a sequence cut off at the end of `s` give 0.
    auto cont = [&](std::size_t k) { return k < s.size() && (at(k) & 0xC0) == 0x80; };
    unsigned char c = at(i);
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong two-byte forms; stray continuation bytes and F5 to FF
    // fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        unsigned char c1 = at(i + 1);
        if (c == 0xE0 && c1 < 0xA0) return 0;   // overlong
        if (c == 0xED && c1 >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        unsigned char c1 = at(i + 1);
        if (c == 0xF0 && c1 < 0x90) return 0;   // overlong
        if (c == 0xF4 && c1 >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

bool fits_latin1(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() > 0xFF) return false;
    return true;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Runs of ASCII, the bulk of program output, eight bytes at a time.
        std::uint64_t word = 0;
        if (i + sizeof word <= bytes.size()) {
            std::memcpy(&word, bytes.data() + i, sizeof word);
            // The mask tests the top bit of each of the eight bytes. Fewer than eight bytes left
            // go through utf8_sequence one at a time.
            if ((word & 0x8080808080808080u) == 0) {
                i += sizeof word;
                continue;
            }
        }
        std::size_t n = utf8_sequence(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

QString ToQString(std::string_view bytes) {
    auto size = static_cast<qsizetype>(bytes.size());
    // Latin-1 maps each byte to one character, so no byte is lost.
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), size);
    return QString::fromLatin1(bytes.data(), size);
}

std::string FromQString(const QString& text) {
    if (fits_latin1(text)) {
        QByteArray latin = text.toLatin1();
        std::string bytes(latin.constData(), static_cast<std::size_t>(latin.size()));
        // Latin-1 is used only when its bytes would not read back as UTF-8. For example, "é" gives
        // the single byte E9, which stays as it is. "Ã©" gives C3 A9, which would read back as
        // "é", so it goes out as UTF-8 instead.
        if (!IsValidUtf8(bytes)) return bytes;
    }
    QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString ShownText::Show(std::string bytes) {
    bytes_ = std::move(bytes);
    shown_ = ToQString(bytes_);
    return shown_;
}

std::string ShownText::Read(const QString& on_screen) const {
    // Unedited text returns the bytes it came from, even where FromQString would not: UTF-8 "é"
    // (C3 A9) would otherwise come back as E9.
    return on_screen == shown_ ? bytes_ : FromQString(on_screen);
}

int QtIndex(std::string_view bytes, std::size_t byte_index) {
    if (byte_index > bytes.size()) byte_index = bytes.size();
    // Not UTF-8 means the text was read as Latin-1, with one unit per byte.
    if (!IsValidUtf8(bytes)) return static_cast<int>(byte_index);
    int units = 0;
    for (std::size_t i = 0; i < byte_index;) {
        std::size_t n = utf8_sequence(bytes, i);
        // An offset inside a sequence counts only the whole characters before it: "aé" (61 C3 A9)
        // at byte 2 gives 1.
        if (i + n > byte_index) break;
        units += n == 4 ? 2 : 1;  // beyond the BMP: a surrogate pair
        i += n;
    }
    return units;
}

std::size_t ByteIndex(std::string_view bytes, int qt_index) {
    // Offsets at or below zero give 0; offsets past the end give bytes.size().
    if (qt_index <= 0) return 0;
    if (!IsValidUtf8(bytes)) return std::min(static_cast<std::size_t>(qt_index), bytes.size());
    int units = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t n = utf8_sequence(bytes, i);
        int u = n == 4 ? 2 : 1;
        // A Qt index inside a surrogate pair stops before that character: for a 4-byte character
        // at the start, index 1 gives 0.
        if (units + u > qt_index) break;
        units += u;
        i += n;
    }
    return i;
}

}  // namespace vcl
