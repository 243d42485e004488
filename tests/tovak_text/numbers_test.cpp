// Number text and safe formatting of the Tovak library.
#include "Tovak/Tovak.h"

#include "rtl/Exception.h"
#include "rtl/Format.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// AddressSanitizer's shadow memory does not fit under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
#define TOVAK_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVAK_TEST_UNDER_ASAN 1
#endif
#endif

namespace {

using std::string;

// The message the formatter itself raises for a format, or a failure when it raises none.
string formatter_message(const string& format, const rtl::FormatArgs& args) {
    // When the formatter raises nothing, the empty return makes the caller's message check fail as
    // well.
    try {
        rtl::Format(format, args);
    } catch (const rtl::Exception& error) {
        return error.Message();
    }
    ADD_FAILURE() << "the formatter accepted " << format;
    return {};
}

// ---- safe_format ----

TEST(SafeFormat, FormatsLikeTheFormatter) {
    // %x gives uppercase digits: 255 becomes "FF".
    EXPECT_EQ(Tovak::safe_format("%s=%d (%x)", {"n", -5, 255}), "n=-5 (FF)");
    EXPECT_EQ(Tovak::safe_format("", {}), "");
}

TEST(SafeFormat, FormatWithoutDirectiveComesBackWhateverTheArguments) {
    EXPECT_EQ(Tovak::safe_format("plain text", {}), "plain text");
    EXPECT_EQ(Tovak::safe_format("plain text", {1, "two", 3}), "plain text");
}

// The fallback has five CR LF-separated lines: a fixed heading, "Error:", the formatter's own
// message, "Format:", and the format text unchanged.
TEST(SafeFormat, ErrorGivesTheFiveLineFallback) {
    struct Case {
        string format;
        rtl::FormatArgs args;
    };
    const std::vector<Case> cases = {
        {"%d", {"text"}},                     // directive that does not fit its argument
        {"%s", {42}},           {"%q", {1}},  // unknown directive letter
        {"%s and %s", {"one"}},               // too few arguments
        {"100%", {}},                         // format ends inside a directive
        {"%*d", {"w", 1}},                    // a width that is no integer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const string message = formatter_message(c.format, c.args);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(Tovak::safe_format(c.format, c.args),
                  "Format() error in program!\r\nError:\r\n" + message + "\r\nFormat:\r\n" + c.format);
    }
}

// ---- formatint and formathex ----

TEST(FormatNumbers, PadWithZerosToTheWidth) {
    struct Case {
        std::int32_t value;
        std::int32_t width;
        string decimal;
        string hex;
    };
    const std::vector<Case> cases = {
        {7, 3, "007", "007"},
        {1234, 2, "1234", "4D2"},
        {255, 4, "0255", "00FF"},
        {10, 0, "10", "A"},
        {0, 1, "0", "0"},
        {0, 5, "00000", "00000"},
        {-42, 5, "00-42", "FFFFFFD6"},
        {-42, 2, "-42", "FFFFFFD6"},
        {-5, 4, "00-5", "FFFFFFFB"},
        {-1, 4, "00-1", "FFFFFFFF"},
        {48879, 6, "048879", "00BEEF"},
        {-2, 2, "-2", "FFFFFFFE"},
        {INT32_MIN, 12, "0-2147483648", "000080000000"},
        {INT32_MAX, 0, "2147483647", "7FFFFFFF"},
        // A negative width pads nothing.
        {7, -3, "7", "7"},
        {-7, INT32_MIN, "-7", "FFFFFFF9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tovak::formatint(c.value, c.width), c.decimal) << c.value << " width " << c.width;
        EXPECT_EQ(Tovak::formathex(c.value, c.width), c.hex) << c.value << " width " << c.width;
    }
}

// The widest field the formatter makes, however wide the width asked for.
constexpr std::size_t widest = std::size_t{1} << 20;

// Runs `check` in a child whose address space may grow by at most `headroom` bytes beyond what
// it already has; true when the child ends normally with exit code 0 (check's answer).
[[maybe_unused]] bool passes_in_small_address_space(std::uint64_t headroom, bool (*check)()) {
    pid_t child = ::fork();
    if (child == 0) {
        // The first field of /proc/self/statm is the total program size in pages. Multiplied by
        // the page size, it gives the current address space, and the limit adds headroom on top.
        std::uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + headroom;
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
        ::alarm(60);  // a wider field could take long to fill
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait, or a child killed by a signal (such as the alarm) counts as
    // not passing.
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FormatNumbers, StarWidthsAreBoundedLikeDigitWidths) {
#ifdef TOVAK_TEST_UNDER_ASAN
    GTEST_SKIP() << "an address-space limit does not mix with AddressSanitizer";
#else
    // Before the bound, a width of INT32_MAX asked for gigabytes and std::bad_alloc escaped.
    const bool bounded = passes_in_small_address_space(std::uint64_t{256} << 20, [] {
        const string blanks(widest - 1, ' ');
        const string zeros(widest - 1, '0');
        return Tovak::safe_format("%*d", {INT32_MAX, 7}) == blanks + "7" &&
               Tovak::safe_format("%-*s|", {INT32_MAX, "a"}) == "a" + blanks + "|" &&
               Tovak::safe_format("%*d", {INT32_MAX, 7}) == Tovak::safe_format("%99999999999d", {7}) &&
               Tovak::formatint(7, INT32_MAX) == zeros + "7" &&
               Tovak::formathex(255, INT32_MAX) == zeros.substr(1) + "FF";
    });
    EXPECT_TRUE(bounded);
#endif
}

TEST(FormatNumbers, WidthsUpToTheBoundAreKept) {
    // Widths at and just below the bound are kept exactly; the last check asks for one more than
    // the bound and gets exactly widest characters.
    for (const std::int32_t width : {1000, static_cast<std::int32_t>(widest) - 1, static_cast<std::int32_t>(widest)}) {
        EXPECT_EQ(Tovak::formatint(-3, width).size(), static_cast<std::size_t>(width));
        EXPECT_EQ(Tovak::safe_format("%*x", {width, 1}).size(), static_cast<std::size_t>(width));
    }
    EXPECT_EQ(Tovak::safe_format("%*s", {static_cast<std::int32_t>(widest) + 1, "x"}).size(), widest);
}

// ---- text to number ----

struct NumberCase {
    string text;
    std::int32_t expected;
};

TEST(Hextoint, ReadsHexDigitsUpToTheFirstOther) {
    // Only the low 32 bits are kept: "123456789" wraps to 0x23456789 = 591751049, and "100000000"
    // wraps to 0. A leading blank, dollar sign or "0x" gives 0 at once.
    const std::vector<NumberCase> cases = {
        {"ff", 255},
        {"FF", 255},
        {"1g2", 1},
        {"123456789", 591751049},
        {"FFFFFFFF", -1},
        {"80000000", INT32_MIN},
        {"7fffffff", INT32_MAX},
        {"", 0},
        {" 1", 0},
        {"$1", 0},
        {"x1", 0},
        {"0x1F", 0},
        {"aB09", 0xAB09},
        {"100000000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::hextoint(c.text), c.expected) << '[' << c.text << ']';
}

TEST(Hexoid, ReadsHexBehindADollarAndDecimalOtherwise) {
    const std::vector<NumberCase> cases = {
        {"$7F", 127},
        {"$", 0},
        {"7F", 7},
        {"-12", -12},
        {"", 0},
        {"$-1", 0},
        {" $1", 0},  // the dollar must be first; the decimal reading skips the blank and stops at it
        // Only 500 characters behind the dollar are read.
        {"$" + string(499, '0') + "12", 1},
        {"$" + string(498, '0') + "12", 0x12},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::hexoid(c.text), c.expected) << '[' << c.text.substr(0, 20) << ']';
}

TEST(WyxStrToInt, ReadsBlanksMinusSignsAndDigits) {
    // Blanks are skipped and a minus sign anywhere makes the result negative; a second minus does
    // not cancel it ("--5" is -5). The value wraps modulo 2^32: 2147483648 gives INT32_MIN, and
    // 4294967297 gives 1. A tab, plus sign or dot ends the reading.
    const std::vector<NumberCase> cases = {
        {" 1 2", 12},
        {"12-3", -123},
        {"--5", -5},
        {"+5", 0},
        {"5x7", 5},
        {"", 0},
        {"1-", -1},
        {"- 7", -7},
        {"\t7", 0},
        {"7.9", 7},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"4294967296", 0},
        {"4294967297", 1},
        {"99999999999999999999", static_cast<std::int32_t>(UINT32_C(1661992959))},
        {"-", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::wyxStrToInt(c.text), c.expected) << '[' << c.text << ']';
}

TEST(Wyxi, ReadsASubstring) {
    // Positions count from 1: start 3 with length 2 takes "12". A length that runs past the end is
    // cut at the end, giving "23" and so 23; a start past the end gives 0.
    EXPECT_EQ(Tovak::wyxi("ab123cd", 3, 2), 12);
    EXPECT_EQ(Tovak::wyxi("ab123cd", 0, 4), 0);
    EXPECT_EQ(Tovak::wyxi("ab123cd", 4, 100), 23);
    EXPECT_EQ(Tovak::wyxi("ab123cd", 8, 1), 0);
    EXPECT_EQ(Tovak::wyxi("ab123cd", 3, -1), 0);
    EXPECT_EQ(Tovak::wyxi("12", INT32_MIN, INT32_MAX), 12);
}

TEST(Firstnumber, ReadsFromTheFirstDigit) {
    const std::vector<NumberCase> cases = {
        {"", 0},
        {"no digits", 0},
        {"page 12 of 30", 12},
        {"v 1 2 3", 123},
        {"abc-12", 12},
        {"x12-3y", -123},
        {"007", 7},
        // Only 500 characters from the first digit are read.
        {"x" + string(499, '0') + "78", 7},
        {"x" + string(498, '0') + "78", 78},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::firstnumber(c.text), c.expected) << '[' << c.text.substr(0, 20) << ']';
}

// ---- hex digit tests ----

TEST(Ishex, AgreesWithTheHexDigitsOnEveryByte) {
    const string hex_digits = "0123456789ABCDEFabcdef";
    // All 256 byte values are tried, including those that are negative as a signed char.
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        EXPECT_EQ(Tovak::ishex(c), hex_digits.find(c) != string::npos) << code;
    }
}

TEST(IshexString, IsTrueWhenEveryCharacterIsAHexDigit) {
    EXPECT_TRUE(Tovak::ishexString(""));
    EXPECT_TRUE(Tovak::ishexString("12aF"));
    EXPECT_TRUE(Tovak::ishexString("0123456789abcdefABCDEF"));
    EXPECT_FALSE(Tovak::ishexString("12 "));
    EXPECT_FALSE(Tovak::ishexString("g"));
    // The embedded NUL is checked as a character, so the whole length is read and the result is
    // false.
    EXPECT_FALSE(Tovak::ishexString(string("1\0", 2)));
}

// ---- small integer and Boolean helpers ----

TEST(Boolstring, IsLowerCase) {
    EXPECT_EQ(Tovak::boolstring(true), "true");
    EXPECT_EQ(Tovak::boolstring(false), "false");
}

TEST(Ranges, ClampLowFirstThenHigh) {
    struct Case {
        std::int32_t low;
        std::int32_t high;
        std::int32_t value;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {1, 10, 0, 1}, {1, 10, 11, 10}, {1, 10, 5, 5},  {1, 10, 1, 1},           {1, 10, 10, 10},
        {10, 1, 0, 1}, {10, 1, 5, 1},   {10, 1, 20, 1}, {-5, -1, INT32_MIN, -5}, {-5, -1, INT32_MAX, -1},
    };
    for (const auto& c : cases) {
        std::int32_t value = c.value;
        Tovak::intrange(c.low, c.high, value);
        EXPECT_EQ(value, c.expected) << c.low << ".." << c.high << " " << c.value;
        value = c.value;
        Tovak::longrange(c.low, c.high, value);
        EXPECT_EQ(value, c.expected) << c.low << ".." << c.high << " " << c.value;
    }
}

TEST(Ranges, WordrangeComparesUnsigned) {
    struct Case {
        std::uint16_t low;
        std::uint16_t high;
        std::uint16_t value;
        std::uint16_t expected;
    };
    const std::vector<Case> cases = {
        {1, 10, 65535, 10},           {1, 10, 0, 1}, {1, 10, 7, 7}, {10, 1, 5, 1}, {0, 65535, 65535, 65535},
        {40000, 50000, 32768, 40000},
    };
    for (const auto& c : cases) {
        std::uint16_t value = c.value;
        Tovak::wordrange(c.low, c.high, value);
        EXPECT_EQ(value, c.expected) << c.low << ".." << c.high << " " << c.value;
    }
}

TEST(SmallHelpers, LowestSwitchintFlip) {
    EXPECT_EQ(Tovak::lowest(-3, 2), -3);
    EXPECT_EQ(Tovak::lowest(2, -3), -3);
    EXPECT_EQ(Tovak::lowest(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(Tovak::lowest(4, 4), 4);

    std::int32_t a = 1;
    std::int32_t b = -2;
    Tovak::switchint(a, b);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 1);

    bool flag = true;
    Tovak::flip(flag);
    EXPECT_FALSE(flag);
    Tovak::flip(flag);
    EXPECT_TRUE(flag);
}

}  // namespace
