/*
 * Pins down the rtl text helpers with tables whose expected values are written out by hand. Each
 * case records a rule the helpers keep: positions count from 1, and arguments outside the text are
 * clipped rather than failing. Zero bytes inside a string are ordinary characters. The comparisons
 * return a signed difference, not just its sign.
 */
#include "rtl/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using rtl::CompareStr;
using rtl::CompareText;

TEST(Copy, FollowsTheSubstringRules) {
    // start and count are signed 32-bit values, so the table can pass INT_MIN and INT_MAX and
    // check that clipping still holds at those extremes.
    struct Case {
        std::string text;
        std::int32_t start, count;
        std::string expected;
    };
    // A worked case: "abcdef" with start 3 and count 2 takes the third and fourth characters,
    // giving "cd". Start 6 gives "f" and start 7 gives "", because the text has six characters.
    // The "a\0b" string is built with an explicit length of 3, so the zero byte is part of the
    // text it copies.
    const std::vector<Case> cases = {
        {"abcdef", 1, 3, "abc"},
        {"abcdef", 3, 2, "cd"},
        {"abcdef", 0, 2, "ab"},  // a start below 1 counts as 1
        {"abcdef", -5, 2, "ab"},
        {"abcdef", INT_MIN, 1, "a"},
        {"abcdef", 5, 100, "ef"},  // clipped at the end
        {"abcdef", 5, INT_MAX, "ef"},
        {"abcdef", 6, 1, "f"},
        {"abcdef", 7, 1, ""},  // beyond the end
        {"abcdef", INT_MAX, 1, ""},
        {"abcdef", 2, 0, ""},
        {"abcdef", 2, -1, ""},
        {"", 1, 1, ""},
        {std::string("a\0b", 3), 2, 2, std::string("\0b", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " start " + std::to_string(c.start) + " count " + std::to_string(c.count));
        EXPECT_EQ(rtl::Copy(c.text, c.start, c.count), c.expected);
    }
    // CopyFrom returns everything from the start position to the end. It clamps -1 to 1, as Copy
    // does, and position 7 lies past the six characters.
    EXPECT_EQ(rtl::CopyFrom("abcdef", 3), "cdef");
    EXPECT_EQ(rtl::CopyFrom("abcdef", -1), "abcdef");
    EXPECT_EQ(rtl::CopyFrom("abcdef", 7), "");
}

TEST(Pos, FindsTheFirstPositionOrZero) {
    struct Case {
        std::string needle, text;
        std::int32_t expected;
    };
    // Because positions start at 1, 0 is free to mean "not found". "cb" in "abcb" gives 3, the
    // first place it starts. The zero-byte needle is found at 2.
    const std::vector<Case> cases = {
        {"b", "abcb", 2},
        {"cb", "abcb", 3},
        {"abcb", "abcb", 1},
        {"abcbx", "abcb", 0},  // longer than the text
        {"x", "abcb", 0},
        {"", "abcb", 0},  // an empty needle is never found
        {"a", "", 0},
        {"", "", 0},
        {"B", "abcb", 0},  // case counts
        {std::string("\0", 1), std::string("a\0", 2), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.needle + "' in '" + c.text + "'");
        EXPECT_EQ(rtl::Pos(c.needle, c.text), c.expected);
    }
}

TEST(CharAt, GivesZeroOutsideTheText) {
    EXPECT_EQ(rtl::CharAt("abc", 1), 'a');
    EXPECT_EQ(rtl::CharAt("abc", 3), 'c');
    // Positions 0 and 4 fall outside "abc", which spans 1 to 3, so both yield '\0'.
    EXPECT_EQ(rtl::CharAt("abc", 0), '\0');
    EXPECT_EQ(rtl::CharAt("abc", 4), '\0');
    EXPECT_EQ(rtl::CharAt("", 1), '\0');
}

// Every byte against the rule written out independently: only a to z fold, towards upper case.
TEST(UpCase, FoldsOnlyLowerCaseAsciiLetters) {
    for (int b = 0; b < 256; ++b) {
        const int expected = (b >= 97 && b <= 122) ? b - 32 : b;
        // The result goes back through unsigned char so that bytes 128 to 255 compare as 128 to
        // 255 even where char is signed. For example, byte 97 ('a') must give 65.
        EXPECT_EQ(static_cast<unsigned char>(rtl::UpCase(static_cast<char>(b))), expected) << "byte " << b;
    }
    EXPECT_EQ(rtl::UpperCase("aZ_\xe9z"), "AZ_\xe9Z");
}

TEST(TextOrders, CompareEveryBytePairAsUnsignedValues) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string x(1, static_cast<char>(a));
            const std::string y(1, static_cast<char>(b));
            // ASSERT stops at the first wrong pair instead of reporting all 65536. The values are
            // unsigned, so byte 255 against 'a' (97) must give +158.
            ASSERT_EQ(CompareStr(x, y), a - b) << a << " " << b;
            const int fa = (a >= 97 && a <= 122) ? a - 32 : a;
            const int fb = (b >= 97 && b <= 122) ? b - 32 : b;
            ASSERT_EQ(CompareText(x, y), fa - fb) << a << " " << b;
        }
    }
}

TEST(TextOrders, GiveTheDifferenceOfTheFirstUnequalPairOrOfTheLengths) {
    struct Case {
        std::string a, b;
        std::int32_t str, text;
    };
    // When one string is a prefix of the other, the result is the difference of their lengths:
    // "ab" against "abc" gives 2 - 3 = -1. For "abc" against "ABD", CompareStr stops at the first
    // byte with 'a' - 'A' = 32. CompareText matches until 'C' - 'D' = -1.
    const std::vector<Case> cases = {
        {"abc", "abd", 'c' - 'd', 'C' - 'D'},
        {"abc", "ABD", 'a' - 'A', 'C' - 'D'},
        {"abc", "ABC", 'a' - 'A', 0},
        {"ab", "abc", -1, -1},
        {"abcde", "ab", 3, 3},
        {"", "", 0, 0},
        {"", "xyz", -3, -3},
        {"a", "_", 'a' - '_', 'A' - '_'},  // folding goes to upper case: '_' sorts after letters
        {"\xff", "a", 0xff - 'a', 0xff - 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.a + "' vs '" + c.b + "'");
        EXPECT_EQ(CompareStr(c.a, c.b), c.str);
        EXPECT_EQ(CompareText(c.a, c.b), c.text);
    }
    EXPECT_TRUE(rtl::SameText("Hello", "hELLO"));
    EXPECT_FALSE(rtl::SameText("Hello", "Hello "));
    EXPECT_FALSE(rtl::SameText("\xe9", "\xc9"));  // nothing beyond a to z folds
}

}  // namespace
