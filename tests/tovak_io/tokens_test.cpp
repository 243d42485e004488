// The blank-separated tokenizer and the token-file reader.
#include "Tovak/Tovak.h"

#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <climits>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// tokens and every one of the 30 entries: the expected ones first, then empty ones.
void expect_tokens(const std::vector<std::string>& expected, const std::string& context) {
    // Requires the count first, so a wrong count stops before the per-entry checks. Entries are
    // 1-based, and every one of the 30 is checked, so leftovers from an earlier call would show up
    // as non-empty entries past the expected ones.
    ASSERT_EQ(Tovak::tokens, static_cast<std::int32_t>(expected.size())) << context;
    for (std::int32_t i = 1; i <= Tovak::TokenArray::size; ++i) {
        const std::size_t index = static_cast<std::size_t>(i - 1);
        EXPECT_EQ(Tovak::tokenarray[i], index < expected.size() ? expected[index] : "") << context << ", entry " << i;
    }
}

TEST(Tokenate, SplitsAtTabLineFeedCarriageReturnAndBlankOnly) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"  a  b\tc ", {"a", "b", "c"}},
        {"", {}},
        {" \t\r\n ", {}},
        {"\"a b\"", {"\"a", "b\""}},  // no quoting
        {std::string("x\r\ny\0z", 6), {"x", std::string("y\0z", 3)}},
        {"\v\f,;", {"\v\f,;"}},
        {"one", {"one"}},
    };
    for (const Case& c : cases) {
        // Seven tokens go in first, so a case that yields fewer than seven must clear the higher
        // entries for expect_tokens to pass.
        Tovak::tokenate("p q r s t u v");  // whatever was there before goes
        Tovak::tokenate(c.text);
        expect_tokens(c.expected, "'" + c.text + "'");
    }
}

TEST(Tokenate, TakesAtMost30TokensTheLastRunningToItsWhitespace) {
    std::string text;
    std::vector<std::string> words;
    for (int i = 1; i <= 35; ++i) {
        words.push_back("w" + std::to_string(i));
        text += words.back() + "  ";
    }
    Tovak::tokenate(text);
    // Words 31 to 35 are dropped, not merged into the 30th entry.
    expect_tokens({words.begin(), words.begin() + 30}, "35 words");

    words[29] = "w30\x01tail";
    // The 30th token ends at the end of the text with no separator after it; \x01 is not a
    // separator, so it stays inside that token.
    Tovak::tokenate(
        "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 w18 w19 w20 w21 w22 w23 w24 w25 "
        "w26 w27 w28 w29 w30\x01tail");
    expect_tokens({words.begin(), words.begin() + 30}, "30th at the end");
}

TEST(Tokenate, AcceptsOneOfItsOwnEntriesAsTheText) {
    Tovak::tokenate("first second,third  fourth");
    // The argument refers to entry 2, which this same call rewrites; the single token expected
    // shows the text was read whole before the entries changed.
    Tovak::tokenate(Tovak::tokenarray[2]);
    expect_tokens({"second,third"}, "own entry");
}

TEST(TokenArray, EntriesOutsideOneTo30RaiseOutOfRange) {
    // Both ends of the int32 range, and the values just outside 1..30, are checked through both
    // the non-const and the const operator[].
    for (const std::int32_t i : {INT32_MIN, INT32_MIN + 1, -1, 0, 31, INT32_MAX}) {
        EXPECT_THROW(static_cast<void>(Tovak::tokenarray[i]), std::out_of_range) << i;
        const Tovak::TokenArray& constant = Tovak::tokenarray;
        EXPECT_THROW(static_cast<void>(constant[i]), std::out_of_range) << i;
    }
    EXPECT_NO_THROW(static_cast<void>(Tovak::tokenarray[1]));
    EXPECT_NO_THROW(static_cast<void>(Tovak::tokenarray[30]));
}

// Writes the lines into a file and reads them back with tokenhget.
class TokenFile {
public:
    // dir_ is declared before handle_, so it is built first and its write() can be used here; the
    // destructor closes the handle before dir_ removes the file.
    explicit TokenFile(const std::string& bytes) : handle_(::open(dir_.write("tokens", bytes).c_str(), O_RDONLY)) {}
    ~TokenFile() { ::close(handle_); }
    std::int32_t handle() const { return handle_; }

private:
    TempDir dir_;
    std::int32_t handle_;
};

TEST(Tokenhget, SkipsEmptyAndSemicolonCommentLines) {
    // tokenstr keeps the line's leading blanks and drops the CR LF. At the end of the file,
    // tokenhget returns false and empties tokenstr but leaves the token entries as they were.
    TokenFile file("; note\r\n\r\n  x y\r\n");
    ASSERT_TRUE(Tovak::tokenhget(file.handle()));
    EXPECT_EQ(Tovak::tokenstr, "  x y");
    expect_tokens({"x", "y"}, "after comment");
    EXPECT_FALSE(Tovak::tokenhget(file.handle()));
    EXPECT_EQ(Tovak::tokenstr, "");
    expect_tokens({"x", "y"}, "end keeps the last tokens");
}

TEST(Tokenhget, OnlyASemicolonInTheFirstColumnMakesAComment) {
    // Only the third line is skipped: " ; note" is indented, and "   " is not empty, so it is
    // returned with zero tokens.
    TokenFile file(" ; note\r\n   \r\n;\r\n");
    ASSERT_TRUE(Tovak::tokenhget(file.handle()));
    expect_tokens({";", "note"}, "indented semicolon");
    ASSERT_TRUE(Tovak::tokenhget(file.handle()));
    EXPECT_EQ(Tovak::tokenstr, "   ");
    expect_tokens({}, "blank line");
    EXPECT_FALSE(Tovak::tokenhget(file.handle()));
}

TEST(Tokenhget, ALastLineWithoutCarriageReturnIsNeverTokenized) {
    // The unterminated tail lands in tokenstr while tokenhget returns false, so the tokens still
    // hold "a b".
    TokenFile file("a b\r\nlast line");
    ASSERT_TRUE(Tovak::tokenhget(file.handle()));
    expect_tokens({"a", "b"}, "first line");
    EXPECT_FALSE(Tovak::tokenhget(file.handle()));
    EXPECT_EQ(Tovak::tokenstr, "last line");
    expect_tokens({"a", "b"}, "after the last line");
}

// A line beyond hgets' 500 characters comes in pieces, each a line of its own: a piece that
// begins with ';' is a comment, the rest are tokenized.
TEST(Tokenhget, ALineLongerThan500CharactersIsReadInPieces) {
    // "a " plus 498 characters is exactly 500; the comment piece ";c " plus 497 is also 500, so
    // each piece fills one hgets read.
    const std::string first = "a " + std::string(498, 'b');
    const std::string comment = ";c " + std::string(497, 'd');
    const std::string last = "e f";
    TokenFile file(first + comment + last + "\r\n");
    ASSERT_TRUE(Tovak::tokenhget(file.handle()));
    EXPECT_EQ(Tovak::tokenstr, first);
    expect_tokens({"a", std::string(498, 'b')}, "first piece");
    ASSERT_TRUE(Tovak::tokenhget(file.handle()));  // the comment piece is passed over
    EXPECT_EQ(Tovak::tokenstr, last);
    expect_tokens({"e", "f"}, "last piece");
    EXPECT_FALSE(Tovak::tokenhget(file.handle()));
}

}  // namespace
