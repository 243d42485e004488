/*
 * Tests Format, which fills a format string from a FormatArgs list of numbers and strings. The
 * directives %s, %d and %x, in either case, each take the next argument in order. %x prints the
 * 32-bit pattern in upper-case hex, and %% prints one percent sign. A width, written as digits or
 * '*', pads on the left, or on the right after '-', and never cuts. A mismatch between format and
 * arguments raises EConvertError, whose message quotes the format and states the problem;
 * arguments left over are ignored.
 */
#include "rtl/Format.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using rtl::Format;
using rtl::FormatArgs;

struct Good {
    std::string format;
    FormatArgs args;
    std::string expected;
};

TEST(Format, WritesEveryDirective) {
    // %x shows a negative number as its 32-bit two's-complement pattern, so -16 becomes FFFFFFF0
    // and INT_MIN becomes 80000000. %d prints INT_MIN in full.
    const std::vector<Good> cases = {
        {"plain", {}, "plain"},
        {"", {}, ""},
        {"%s", {"text"}, "text"},
        {"[%s]", {""}, "[]"},
        {"%s and %s", {"a", std::string("b")}, "a and b"},
        {"%d", {42}, "42"},
        {"%d", {-42}, "-42"},
        {"%d", {0}, "0"},
        {"%d", {INT_MAX}, "2147483647"},
        {"%d", {INT_MIN}, "-2147483648"},
        {"%x", {255}, "FF"},
        {"%x", {0}, "0"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {-16}, "FFFFFFF0"},
        {"%x", {INT_MIN}, "80000000"},
        {"%x", {INT_MAX}, "7FFFFFFF"},
        {"%D %X %S", {7, 171, "up"}, "7 AB up"},
        {"100%%", {}, "100%"},
        {"%%%d%%", {5}, "%5%"},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format, c.args), c.expected);
    }
    // Bytes of every value pass through, the zero byte included.
    std::string all;
    // Every byte value except '%' is literal text, and the zero byte added at the end must not end
    // the result.
    for (int b = 1; b < 256; ++b)
        if (b != '%') all += static_cast<char>(b);
    all += '\0';
    EXPECT_EQ(Format(all, {}), all);
    // An argument string with a zero byte inside is copied whole, all 3 bytes.
    EXPECT_EQ(Format("%s", {std::string("a\0b", 3)}), std::string("a\0b", 3));
}

TEST(Format, PadsToWidthsGivenAsDigitsOrStar) {
    // A width only pads. %5x of -1 gives all 8 digits unpadded, %9x adds one space, and %*d with 6
    // and -12 puts 3 spaces before the 3-character number.
    const std::vector<Good> cases = {
        {"%5d", {42}, "   42"},
        {"%-5d|", {42}, "42   |"},
        {"%5s", {"ab"}, "   ab"},
        {"%-5s|", {"ab"}, "ab   |"},
        {"%2s", {"abcdef"}, "abcdef"},  // a width never cuts
        {"%5x", {-1}, "FFFFFFFF"},
        {"%9x", {-1}, " FFFFFFFF"},
        {"%0d", {3}, "3"},
        {"%*d", {6, -12}, "   -12"},
        {"%*s|", {4, "a"}, "   a|"},
        {"%-*s|", {4, "a"}, "a   |"},
        {"%*x", {3, 10}, "  A"},
        {"%*d", {0, 7}, "7"},
        {"%*d|", {-3, 7}, "7|"},  // a negative '*' width means none
        {"%*s%*s", {2, "a", 3, "b"}, " a  b"},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format, c.args), c.expected);
    }
}

TEST(Format, RaisesEConvertErrorWithItsMessage) {
    struct Bad {
        std::string format;
        FormatArgs args;
        std::string message;
    };
    // Messages count arguments from 1 and quote the directive as written, with '%*' for a missing
    // width. A '*' must take a number, so "4" given as text is rejected.
    const std::vector<Bad> cases = {
        {"%d", {}, "Invalid format \"%d\": no argument left for '%d'"},
        {"%s %s", {"a"}, "Invalid format \"%s %s\": no argument left for '%s'"},
        {"%*d", {}, "Invalid format \"%*d\": no argument left for '%*'"},
        {"%*d", {4}, "Invalid format \"%*d\": no argument left for '%d'"},
        {"%d", {"x"}, "Invalid format \"%d\": argument 1 does not fit '%d'"},
        {"%s %s", {"a", 2}, "Invalid format \"%s %s\": argument 2 does not fit '%s'"},
        {"%x", {"ff"}, "Invalid format \"%x\": argument 1 does not fit '%x'"},
        {"%*s", {"4", "a"}, "Invalid format \"%*s\": argument 1 is no width for '*'"},
        {"%q", {1}, "Invalid format \"%q\": unknown directive '%q'"},
        {"%f", {1}, "Invalid format \"%f\": unknown directive '%f'"},
        {"%5", {1}, "Invalid format \"%5\": the format ends inside a directive"},
        {"abc%", {}, "Invalid format \"abc%\": the format ends inside a directive"},
        {"%-", {}, "Invalid format \"%-\": the format ends inside a directive"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.format);
        try {
            Format(c.format, c.args);
            ADD_FAILURE() << "no error raised";
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
            // what() carries the same text as Message().
            EXPECT_STREQ(e.what(), c.message.c_str());
        }
    }
}

// A surplus argument, even one of a kind no directive could take, raises nothing.
TEST(Format, IgnoresArgumentsLeftOver) { EXPECT_EQ(Format("%d", {1, 2, "x"}), "1"); }

}  // namespace
