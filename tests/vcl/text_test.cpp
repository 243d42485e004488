/*
 * Checks how raw bytes become Qt text and come back. ToQString shows valid UTF-8 decoded and any
 * other string as Latin-1, one character per byte, and FromQString returns the original bytes.
 * ShownText remembers the bytes behind the text it last showed. QtIndex and ByteIndex map
 * positions between byte offsets and Qt's UTF-16 units. The LineText tests check ShowLines, which
 * picks UTF-8 or Latin-1 for each line and records the lines that needed Latin-1, along with the
 * helpers it uses.
 */
#include "vcl/LineText.h"
#include "vcl/QtText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vcl::ByteIndex;
using vcl::FromQString;
using vcl::QtIndex;
using vcl::ToQString;

// Every single byte, zero and 0x80 upward included, must survive the round trip. A lone byte from
// 0x80 up is never valid UTF-8, so it must show as the Latin-1 character with the same code.
TEST(QtText, EveryByteAloneShowsAsItsLatin1CharacterAndComesBack) {
    for (int b = 0; b < 256; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        const QString shown = ToQString(bytes);
        ASSERT_EQ(shown.size(), 1) << b;
        EXPECT_EQ(shown.at(0).unicode(), b) << b;
        EXPECT_EQ(FromQString(shown), bytes) << b;
    }
}

// One invalid sequence anywhere sends the whole string to Latin-1, not just the bad bytes, as the
// cut-short case shows with its leading 'a'. Both branches must round-trip to the exact input.
TEST(QtText, ValidUtf8ShowsDecodedInvalidShowsEveryByte) {
    struct Case {
        std::string bytes;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"plain", QStringLiteral("plain")},
        {"\xE2\x82\xAC 5", QString::fromUtf8("\xE2\x82\xAC 5")},      // euro sign
        {"\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},  // beyond the BMP
        {"caf\xE9", QString::fromLatin1("caf\xE9")},                  // Latin-1
        {"\xC3\x28", QString::fromLatin1("\xC3\x28")},                // broken sequence
        {"\xC0\xAF", QString::fromLatin1("\xC0\xAF")},                // overlong slash
        {"\xED\xA0\x80", QString::fromLatin1("\xED\xA0\x80")},        // a surrogate
        {"a\xE2\x82", QString::fromLatin1("a\xE2\x82")},              // cut short
        {std::string("a\0b", 3), QString::fromLatin1("a\0b", 3)},     // zero byte is data
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToQString(c.bytes), c.shown) << c.bytes;
        EXPECT_EQ(FromQString(ToQString(c.bytes)), c.bytes) << c.bytes;
    }
}

// These QStrings did not come from ToQString, so FromQString has to choose an encoding from the
// characters alone.
TEST(QtText, TextNotMadeFromBytesGoesBackByItsCharacters) {
    EXPECT_EQ(FromQString(QString::fromUtf8("\xE2\x82\xAC")), "\xE2\x82\xAC");
    EXPECT_EQ(FromQString(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC")), "\xC3\xA9\xE2\x82\xAC");
    // Only Latin-1 characters, whose Latin-1 bytes are no UTF-8: back as Latin-1.
    EXPECT_EQ(FromQString(QString::fromUtf8("caf\xC3\xA9")), "caf\xE9");
    // Characters whose Latin-1 bytes would read as UTF-8 go back as UTF-8, as they came.
    EXPECT_EQ(FromQString(QString::fromLatin1("\xC3\xA9")), "\xC3\x83\xC2\xA9");
}

// ShownText gives back the remembered bytes only for the exact text it showed. Any other text is
// read by its characters, as FromQString reads text it did not make.
TEST(QtText, ShownTextGivesBackItsBytesUntilTheScreenChanges) {
    vcl::ShownText shown;
    const QString on_screen = shown.Show("caf\xC3\xA9");  // UTF-8 whose characters fit Latin-1
    EXPECT_EQ(on_screen, QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(shown.Read(on_screen), "caf\xC3\xA9");
    EXPECT_EQ(shown.Read(on_screen + "s"), "caf\xE9s");  // typed: by the characters
    // Showing other bytes replaces what was remembered. The old on-screen text is then read by its
    // characters, and since they all fit Latin-1 it comes back as Latin-1.
    shown.Show("caf\xE9");
    EXPECT_EQ(shown.Read(on_screen), "caf\xE9");
}

// In Qt units the emoji takes two (a surrogate pair). So bytes 0,1,3,4,8 map to units 0,1,2,3,5,
// and the end byte 9 maps to unit 6. Offsets past the end clamp to the end in both directions.
TEST(QtText, IndexesConvertBetweenBytesAndQtUnits) {
    const std::string utf8 =
        "a\xC3\xA9"
        "b\xF0\x9F\x98\x80"
        "c";  // a é b 😀 c: bytes 0,1,3,4,8
    struct Case {
        std::size_t byte;
        int qt;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 1}, {3, 2}, {4, 3}, {8, 5}, {9, 6}, {99, 6}}) {
        EXPECT_EQ(QtIndex(utf8, c.byte), c.qt) << c.byte;
        // ByteIndex is checked as the inverse, so the 99 case expects the byte length 9.
        EXPECT_EQ(ByteIndex(utf8, c.qt), std::min<std::size_t>(c.byte, utf8.size())) << c.qt;
    }
    EXPECT_EQ(QtIndex(utf8, 2), 1);     // inside é: counts as its start
    // Unit 4 is the second half of the pair, so the answer is byte 4, where the emoji starts.
    EXPECT_EQ(ByteIndex(utf8, 4), 4u);  // inside the pair: stops before it
    // In a string that is not UTF-8, one byte is one unit, and a negative unit clamps to byte 0.
    const std::string latin = "caf\xE9!";
    EXPECT_EQ(QtIndex(latin, 4), 4);
    EXPECT_EQ(ByteIndex(latin, 5), 5u);
    EXPECT_EQ(ByteIndex(latin, -3), 0u);
}

}  // namespace

namespace {

// Each case gives the bytes, the number of the first line and whether anything was converted. It
// also gives the UTF-8 result, which stays empty when nothing was converted, and the numbers of
// the lines shown as Latin-1.
TEST(LineText, EachLineShowsAsUtf8WhenItIsUtf8ElseAsLatin1) {
    struct Case {
        std::string bytes;
        std::int32_t first_line;
        bool converted;
        std::string utf8;
        std::vector<std::int32_t> latin1_lines;
    };
    const std::vector<Case> cases = {
        {"", 0, false, "", {}},
        {"plain\r\nh\xC3\xA9llo \xE2\x82\xAC\n", 0, false, "", {}},
        {"h\xC3\xA9llo\ncaf\xE9\r\n\xE2\x82\xAC", 0, true, "h\xC3\xA9llo\ncaf\xC3\xA9\r\n\xE2\x82\xAC", {1}},
        {"\xFF\r\r\n\xE9", 5, true, "\xC3\xBF\r\r\n\xC3\xA9", {5, 7}},        // CR, then CR LF: three lines
        {"a\xE2\x82\n\xAC", 0, true, "a\xC3\xA2\xC2\x82\n\xC2\xAC", {0, 1}},  // a sequence cut by a line end
    };
    for (const Case& c : cases) {
        const vcl::ShownLines shown = vcl::ShowLines(c.bytes, c.first_line);
        EXPECT_EQ(shown.converted, c.converted) << c.bytes;
        EXPECT_EQ(shown.utf8, c.utf8) << c.bytes;
        EXPECT_EQ(shown.latin1_lines, c.latin1_lines) << c.bytes;
    }
}

// Starting at 1 leaves out the zero byte, and CR and LF are skipped because they end lines.
// Everything else must become valid UTF-8 and read back to the same bytes.
TEST(LineText, EveryByteOfALatin1LineComesBack) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') all.push_back(static_cast<char>(b));
    std::string utf8;
    vcl::AppendLatin1AsUtf8(all, utf8);
    EXPECT_TRUE(vcl::IsValidUtf8(utf8));
    EXPECT_EQ(vcl::Latin1FromShown(utf8), all);
}

// 0xE9 followed by 'a' is never a valid sequence, and in the last position it is cut short. So the
// run must be rejected whether the odd byte is first, last or in between.
TEST(LineText, LongAsciiRunsWithOneOddByteAnywhereAreNoUtf8) {
    const std::string ascii(64, 'a');
    EXPECT_TRUE(vcl::IsValidUtf8(ascii));
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::string odd = ascii;
        odd[at] = '\xE9';
        EXPECT_FALSE(vcl::IsValidUtf8(odd)) << at;
    }
}

}  // namespace
