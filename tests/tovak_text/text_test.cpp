// Character classes, filters, line ends, bounded searches and edits of the Tovak library.
#include "Tovak/Tovak.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using std::string;

// The letter sets are ASCII only, so in every expectation below, bytes 128 to 255 count as neither
// lower nor upper letters.
const string lower_letters = "abcdefghijklmnopqrstuvwxyz";
const string upper_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const string digits = "0123456789";

// Tests loop over int codes 0 to 255 and convert here, so every byte is reached even where char is
// signed and high codes become negative.
char byte(int code) { return static_cast<char>(code); }

// Every byte value once, in order.
string all_bytes() {
    // The result holds 256 characters, including a zero byte at index 0, so it is built with +=
    // rather than from a C string literal, which would stop at that zero.
    string out;
    for (int code = 0; code < 256; ++code) out += byte(code);
    return out;
}

// ---- character classes, checked over every byte against rules written from the letter sets ----

TEST(CharacterClasses, AgreeWithTheirDefinitionsOnEveryByte) {
    // Each class is rebuilt per byte from plain rules: white space is exactly tab, line feed,
    // carriage return and blank, so vertical tab (11) and form feed (12) count as ischar, and
    // isprint holds for 33 upward, including 127 and every high byte.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const char c = byte(code);
        const bool digit = digits.find(c) != string::npos;
        const bool white = code == 9 || code == 10 || code == 13 || code == 32;
        EXPECT_EQ(Tovak::isdigit(c), digit);
        EXPECT_EQ(Tovak::isspace(c), white);
        EXPECT_EQ(Tovak::ischar(c), !white);
        EXPECT_EQ(Tovak::isprint(c), code >= 33);
    }
}

// makeupper changes its argument in place; only a to z may change, so high bytes such as 0xE9 must
// come back unchanged.
TEST(CharacterClasses, MakeupperChangesOnlyLowerCaseLetters) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        char c = byte(code);
        Tovak::makeupper(c);
        // The index of the byte in the lower set picks the same index in the upper set, e.g. 'c'
        // is found at 2 and maps to 'C'.
        const auto letter = lower_letters.find(byte(code));
        EXPECT_EQ(c, letter == string::npos ? byte(code) : upper_letters[letter]);
    }
}

// ---- filters ----

struct TextCase {
    string input;
    string expected;
};

TEST(Filters, KeepTheirClassOverEveryByte) {
    const string bytes = all_bytes();
    string no_white;
    string kept_by_unlower;
    for (int code = 0; code < 256; ++code) {
        if (code != 9 && code != 10 && code != 13 && code != 32) no_white += byte(code);
        if (lower_letters.find(byte(code)) == string::npos) kept_by_unlower += byte(code);
    }
    EXPECT_EQ(Tovak::despace(bytes), no_white);
    // Over the bytes in order, ualphan keeps digits (48 to 57) first, then 'A' to 'Z' (65 to 90),
    // then 'a' to 'z' (97 to 122) upper-cased, so the upper letters appear twice and every high
    // byte is dropped.
    EXPECT_EQ(Tovak::ualphan(bytes), digits + upper_letters + upper_letters);
    EXPECT_EQ(Tovak::unlower(bytes), kept_by_unlower);
}

TEST(Filters, Examples) {
    EXPECT_EQ(Tovak::despace("\t\r\n  \r\n"), "");
    EXPECT_EQ(Tovak::despace(" a b "), "ab");
    // Only the four white space codes go, so a zero byte, vertical tab and form feed survive
    // inside the text.
    EXPECT_EQ(Tovak::despace(string("a\0\v\fb", 5)), string("a\0\v\fb", 5));
    EXPECT_EQ(Tovak::ualphan("a-1 b"), "A1B");
    EXPECT_EQ(Tovak::ualphan("\xe9t\xc9"), "T");
    EXPECT_EQ(Tovak::unlower("Hello World"), "H W");
}

// Only blanks delimit: a leading tab stays part of the word ("\tx y" gives "\tx"), a CR LF inside
// a word is kept, and leading and trailing blanks are skipped.
TEST(Getaword, TakesTheFirstBlankDelimitedWord) {
    const std::vector<TextCase> cases = {
        {"  two words", "two"}, {"\tx y", "\tx"},       {"one", "one"},     {"", ""},
        {"    ", ""},           {"a\r\nb c", "a\r\nb"}, {" last ", "last"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::getaword(c.input), c.expected) << '[' << c.input << ']';
}

// Zero and negative counts, down to INT32_MIN, give an empty string.
TEST(Spaces, GivesCountBlanks) {
    EXPECT_EQ(Tovak::spaces(3), "   ");
    EXPECT_EQ(Tovak::spaces(1), " ");
    EXPECT_EQ(Tovak::spaces(0), "");
    EXPECT_EQ(Tovak::spaces(-1), "");
    EXPECT_EQ(Tovak::spaces(INT32_MIN), "");
}

// ---- uncontrol ----

TEST(Uncontrol, RemovesCodesOutside32To126) {
    struct Case {
        string input;
        string expected;
        bool removed;
    };
    // Each case gives the input, the text after the call and the return value: uncontrol edits its
    // argument in place and reports whether anything was removed.
    const std::vector<Case> cases = {
        {"plain text ~", "plain text ~", false},
        {"", "", false},
        {"a\tb", "ab", true},
        {"\t\t\t", "", true},
        {string("\0a\x7f"
                "b\xff",
                5),
         "ab", true},
        {"\r\nline\r\n", "line", true},
    };
    // A copy is taken because uncontrol rewrites the string it gets.
    for (const auto& c : cases) {
        string text = c.input;
        EXPECT_EQ(Tovak::uncontrol(text), c.removed) << '[' << c.input << ']';
        EXPECT_EQ(text, c.expected) << '[' << c.input << ']';
    }
}

// From 256 bytes, the 95 codes 32 to 126 stay, and the call reports a removal.
TEST(Uncontrol, OverEveryByteKeepsBlankToTilde) {
    string text = all_bytes();
    EXPECT_TRUE(Tovak::uncontrol(text));
    string printable;
    for (int code = 32; code <= 126; ++code) printable += byte(code);
    EXPECT_EQ(text, printable);
}

// After a removal, at most 10000 characters behind the removed one stay: "ab\t" plus 10001 x gives
// "ab" plus 10000 x, so one x is lost.
TEST(Uncontrol, KeepsAtMost10000CharactersBehindARemovedOne) {
    string exact = "ab\t" + string(10000, 'x');
    EXPECT_TRUE(Tovak::uncontrol(exact));
    EXPECT_EQ(exact, "ab" + string(10000, 'x'));

    string longer = "ab\t" + string(10001, 'x');
    EXPECT_TRUE(Tovak::uncontrol(longer));
    EXPECT_EQ(longer, "ab" + string(10000, 'x'));

    // An untouched text keeps its whole length.
    string untouched(20000, 'y');
    // With nothing removed there is no cut, so all 20000 characters remain.
    EXPECT_FALSE(Tovak::uncontrol(untouched));
    EXPECT_EQ(untouched.size(), 20000u);
}

// ---- line ends ----

TEST(LineEnds, DelineendDropsTwoCharactersBehindACarriageReturn) {
    // When the second-to-last character is a carriage return, the last two are dropped, whatever
    // the last one is ("ab\rx" gives "ab"). A lone final CR or a lone LF stays, and only one pair
    // goes per call.
    const std::vector<TextCase> cases = {
        {"ab\r\n", "ab"}, {"ab\rx", "ab"}, {"ab\n", "ab\n"}, {"ab\r", "ab\r"},       {"a", "a"},
        {"\r", "\r"},     {"\r\n", ""},    {"", ""},         {"x\r\n\r\n", "x\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::delineend(c.input), c.expected) << '[' << c.input << ']';
}

// With six CR LF pairs, one pair is left, so at most five are removed. Bare line feeds are never
// touched.
TEST(LineEnds, UnlineRemovesUpToFiveLineEnds) {
    string six = "x";
    for (int i = 0; i < 6; ++i) six += "\r\n";
    EXPECT_EQ(Tovak::unline(six), "x\r\n");
    EXPECT_EQ(Tovak::unline("x\r\n\r\n"), "x");
    EXPECT_EQ(Tovak::unline("x\n\n"), "x\n\n");
}

// ---- single characters by position ----

TEST(Es, GivesTheCharacterOrZero) {
    // Positions are 1-based; anything outside 1 to length, including both int extremes, gives the
    // zero character.
    EXPECT_EQ(Tovak::es("", 1), '\0');
    EXPECT_EQ(Tovak::es("abc", 1), 'a');
    EXPECT_EQ(Tovak::es("abc", 3), 'c');
    EXPECT_EQ(Tovak::es("abc", 4), '\0');
    EXPECT_EQ(Tovak::es("abc", 0), '\0');
    EXPECT_EQ(Tovak::es("abc", INT32_MIN), '\0');
    EXPECT_EQ(Tovak::es("abc", INT32_MAX), '\0');
}

// Counting from the end, 1 is the last character; outside 1 to length, the result is a
// one-character string holding a zero byte, not an empty string.
TEST(Lastchar, CountsFromTheEndAndGivesOneZeroCharacterWhenShort) {
    const string zero(1, '\0');
    EXPECT_EQ(Tovak::lastchar("abc", 1), "c");
    EXPECT_EQ(Tovak::lastchar("abc", 3), "a");
    EXPECT_EQ(Tovak::lastchar("abc", 4), zero);
    EXPECT_EQ(Tovak::lastchar("", 1), zero);
    EXPECT_EQ(Tovak::lastchar("abc", 0), zero);
    EXPECT_EQ(Tovak::lastchar("abc", -1), zero);
    EXPECT_EQ(Tovak::lastchar("abc", INT32_MIN), zero);
    EXPECT_EQ(Tovak::lastchar("abc", INT32_MAX), zero);
}

// ---- bounded searches ----

struct SearchCase {
    string needle;
    std::int32_t start;
    string text;
    std::int32_t expected;
};

// ipos searches a 255-character window that starts at start, and returns a 1-based position in the
// whole text. With 254 x before b, the b sits at 255, the window's last place; with 255 x it sits
// at 256 and is missed from 1 but found from 2.
TEST(Ipos, FindsWithinItsWindow) {
    const std::vector<SearchCase> cases = {
        {"b", 2, "abcb", 2},
        {"b", 3, "abcb", 4},
        {"b", 5, "abcb", 0},
        {"", 1, "abc", 0},
        {"a", 1, "", 0},
        {"cb", 1, "abcb", 3},
        {"z", 1, "abcb", 0},
        // The last character of the window, and the first one behind it.
        {"b", 1, string(254, 'x') + "b", 255},
        {"b", 1, string(255, 'x') + "b", 0},
        {"b", 2, string(255, 'x') + "b", 256},
        // An occurrence that runs past the window's end is not found.
        {"bc", 1, string(254, 'x') + "bc", 0},
        // A start below 1 windows from position 1 but still offsets the position it returns.
        {"a", 0, "abc", 0},
        {"b", 0, "abc", 1},
        {"c", -5, "abc", -3},
        {"a", INT32_MIN, "a", INT32_MIN},
        {"a", INT32_MAX, "a", 0},
    };
    // For starts below 1, the window begins at 1, but the result is the found place plus start
    // minus 1: "c" at 3 with start -5 gives -3, "b" at 2 with start 0 gives 1, and "a" at 1 with
    // start 0 gives 0, the same as not found.
    for (const auto& c : cases)
        EXPECT_EQ(Tovak::ipos(c.needle, c.start, c.text), c.expected)
            << c.needle << " from " << c.start << " in " << c.text.size();
}

// position takes start first, unlike ipos, and its window is 5000 long: with 4999 x the b at 5000
// is found, and with 5000 x it is not.
TEST(Position, FindsWithinA5000Window) {
    const std::vector<SearchCase> cases = {
        {"b", 2, "abcb", 2},
        {"b", 3, "abcb", 4},
        {"b", 5, "abcb", 0},
        {"", 1, "abc", 0},
        {"b", 1, string(255, 'x') + "b", 256},
        {"b", 1, string(4999, 'x') + "b", 5000},
        {"b", 1, string(5000, 'x') + "b", 0},
        {"b", 2, string(5000, 'x') + "b", 5001},
        {"bc", 1, string(4999, 'x') + "bc", 0},
        {"b", 0, "abc", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tovak::position(c.start, c.needle, c.text), c.expected)
            << c.needle << " from " << c.start << " in " << c.text.size();
}

// ---- edits in place ----

TEST(Removecharacter, CutsOneCharacterAndKeeps255BehindIt) {
    struct Case {
        string text;
        std::int32_t position;
        string expected;
    };
    // Positions below 1 cut the first character, and positions past the end leave the text alone.
    // The part before the position stays whole, but at most 255 characters behind it remain, so
    // "ab" plus 256 c cut at 2 gives "a" plus 255 c.
    const std::vector<Case> cases = {
        {"abc", 2, "ac"},
        {"abc", 1, "bc"},
        {"abc", 0, "bc"},
        {"abc", INT32_MIN, "bc"},
        {"abc", 3, "ab"},
        {"abc", 4, "abc"},
        {"abc", INT32_MAX, "abc"},
        {"", 0, ""},
        {"", 1, ""},
        {string(300, 'a'), 1, string(255, 'a')},
        {string(256, 'a'), 1, string(255, 'a')},
        {"ab" + string(255, 'c'), 2, "a" + string(255, 'c')},
        {"ab" + string(256, 'c'), 2, "a" + string(255, 'c')},
    };
    for (const auto& c : cases) {
        string text = c.text;
        Tovak::removecharacter(text, c.position);
        EXPECT_EQ(text, c.expected) << c.text.size() << " at " << c.position;
    }
}

// The character goes before the position; positions below 1 put it in front and positions past the
// end append it. At most 10000 original characters stay behind it, so "a" plus 10001 x at 2 gives
// "ab" plus 10000 x.
TEST(Addcharacter, InsertsAndKeeps10000FromThePoint) {
    struct Case {
        string text;
        std::int32_t position;
        string expected;
    };
    const std::vector<Case> cases = {
        {"ac", 2, "abc"},
        {"ac", 0, "bac"},
        {"ac", 1, "bac"},
        {"ac", INT32_MIN, "bac"},
        {"ac", 3, "acb"},
        {"ac", 9, "acb"},
        {"ac", INT32_MAX, "acb"},
        {"", 1, "b"},
        {"a" + string(10000, 'x'), 2, "ab" + string(10000, 'x')},
        {"a" + string(10001, 'x'), 2, "ab" + string(10000, 'x')},
        {string(10001, 'x'), 1, "b" + string(10000, 'x')},
    };
    for (const auto& c : cases) {
        string text = c.text;
        Tovak::addcharacter(text, c.position, 'b');
        EXPECT_EQ(text, c.expected) << c.text.size() << " at " << c.position;
    }
}

// The order is from, to, text. Every occurrence is replaced, the zero byte and 0xFF included, and
// the length never changes.
TEST(Replacechar, ReplacesEveryOccurrenceAndKeepsTheLength) {
    string text = "a.b.c";
    Tovak::replacechar('.', '/', text);
    EXPECT_EQ(text, "a/b/c");
    string bytes = string("\0x\0", 3);
    Tovak::replacechar('\0', '\xff', bytes);
    EXPECT_EQ(bytes, "\xffx\xff");
    string none = "abc";
    Tovak::replacechar('z', 'y', none);
    EXPECT_EQ(none, "abc");
}

// ---- the piece after a separator ----

TEST(Commaoid, GivesUpTo500CharactersAfterTheFirstComma) {
    // The result starts after the first comma only and holds at most 500 characters. Without a
    // comma, or with nothing after it, it is empty.
    const std::vector<TextCase> cases = {
        {"a,b,c", "b,c"},
        {"abc", ""},
        {"abc,", ""},
        {",x", "x"},
        {"", ""},
        {"a," + string(500, 'z'), string(500, 'z')},
        {"a," + string(501, 'z'), string(500, 'z')},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::commaoid(c.input), c.expected) << '[' << c.input.substr(0, 20) << ']';
}

// With a colon, the text becomes at most 500 characters after the first colon, and number is set
// by converting that piece. In these cases, "b:-3" and an empty piece both give 0. Without a
// colon, both stay as they were.
TEST(Colonoid, ReplacesTextAndNumberOnlyWhenThereIsAColon) {
    struct Case {
        string text;
        string expected_text;
        std::int32_t expected_number;
    };
    const std::vector<Case> cases = {
        {"port: 42", " 42", 42},
        {"port 42", "port 42", -7},
        {"a:b:-3", "b:-3", 0},
        {"x:", "", 0},
        {"k:" + string(501, '1'), string(500, '1'), Tovak::wyxStrToInt(string(500, '1'))},
    };
    for (const auto& c : cases) {
        string text = c.text;
        // -7 shows whether colonoid wrote number at all.
        std::int32_t number = -7;
        Tovak::colonoid(text, number);
        EXPECT_EQ(text, c.expected_text) << c.text.substr(0, 20);
        EXPECT_EQ(number, c.expected_number) << c.text.substr(0, 20);
    }
}

// ---- comparisons of leading parts ----

TEST(CompareN, ComparesTheFirstNCharacters) {
    struct Case {
        string a;
        string b;
        std::int32_t n;
        std::int32_t str;   // CompareStrN
        std::int32_t text;  // CompareTextN
    };
    // Both return the difference of the first unequal bytes as unsigned values, -1 or 1 when the
    // shorter text ends within n, and 0 for n of 0 or less. CompareTextN upper-cases ASCII letters
    // first, so '[' against 'a' becomes 91 - 65, a positive result where CompareStrN gives a
    // negative one, and accented bytes are not folded.
    const std::vector<Case> cases = {
        {"abcX", "abcY", 3, 0, 0},
        {"abcX", "abcY", 4, 'X' - 'Y', 'X' - 'Y'},
        {"ABC", "abd", 3, 'A' - 'a', 'C' - 'D'},
        {"ab", "abc", 5, -1, -1},
        {"abc", "ab", 5, 1, 1},
        {"abc", "ab", 2, 0, 0},
        {"abc", "xyz", 0, 0, 0},
        {"abc", "xyz", -1, 0, 0},
        {"\xff", "a", 1, 255 - 'a', 255 - 'A'},
        {"[", "a", 1, '[' - 'a', '[' - 'A'},
        {"\xe9", "\xc9", 1, 0xe9 - 0xc9, 0xe9 - 0xc9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tovak::CompareStrN(c.a, c.b, c.n), c.str) << c.a << " / " << c.b << " / " << c.n;
        EXPECT_EQ(Tovak::CompareTextN(c.a, c.b, c.n), c.text) << c.a << " / " << c.b << " / " << c.n;
    }
}

TEST(Isdefault, MatchesDefaultInAnyCaseAndNothingElse) {
    // Only the exact seven letters match, in any ASCII case; blanks, an extra or missing letter,
    // or an accented capital E all fail.
    for (const string yes : {"DEFAULT", "default", "Default", "dEfAuLt"}) EXPECT_TRUE(Tovak::isdefault(yes)) << yes;
    for (const string no : {" DEFAULT", "DEFAULT ", "DEFAULTS", "DEFAUL", "",
                            "D\xc9"
                            "FAULT"})
        EXPECT_FALSE(Tovak::isdefault(no)) << no;
}

}  // namespace
