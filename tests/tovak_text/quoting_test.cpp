// Quoting and command words of the Tovak library. Q in a comment stands for a double quote.
#include "Tovak/Tovak.h"

#include "rtl/Convention.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"
#include "win32/windows.h"

#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using std::string;
namespace fs = std::filesystem;

struct TextCase {
    string input;
    string expected;
};

// ---- unquote ----

TEST(Unquote, TakesOffQuotesAndUndoublesInnerOnes) {
    const std::vector<TextCase> cases = {
        {"\"C:\\my dir\\a.exe\"", "C:\\my dir\\a.exe"},
        {"\"abc", "abc"},
        {"abc\"", "abc"},
        {"\"", ""},
        {"\"\"", ""},
        {"", ""},
        {"abc", "abc"},
        {"a\"\"b", "a\"b"},
        {"a\"\"\"\"b", "a\"b"},
        {"a\"\"\"b", "a\"b"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"a\"b", "a\"b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::unquote(c.input), c.expected) << '[' << c.input << ']';
}

TEST(Unquote, KeepsItsBounds) {
    // 10000 characters behind a leading quote.
    EXPECT_EQ(Tovak::unquote("\"" + string(10000, 'a')), string(10000, 'a'));
    EXPECT_EQ(Tovak::unquote("\"" + string(20000, 'a')), string(10000, 'a'));
    // No leading quote: the whole text.
    EXPECT_EQ(Tovak::unquote(string(20000, 'a')), string(20000, 'a'));
    // 255 characters behind each quote taken from a doubled pair, the quote that stays included.
    EXPECT_EQ(Tovak::unquote("a\"\"" + string(254, 'b')), "a\"" + string(254, 'b'));
    EXPECT_EQ(Tovak::unquote("a\"\"" + string(300, 'b')), "a\"" + string(254, 'b'));
}

// ---- quotate ----

TEST(Quotate, QuotesWhenNeededOrAlways) {
    struct Case {
        string input;
        bool only_when_needed;
        string expected;
    };
    const std::vector<Case> cases = {
        {"abc", true, "abc"},
        {"a b", true, "\"a b\""},
        {"\"x", true, "\"\"\"x\""},
        {"a\"b", true, "a\"b"},
        {"", true, ""},
        {"a\tb", true, "a\tb"},
        {"abc", false, "\"abc\""},
        {"", false, "\"\""},
        {"a\"b", false, "\"a\"\"b\""},
        {"\"\"", false, "\"\"\"\"\"\""},
        {"say \"hi\"", true, "\"say \"\"hi\"\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tovak::quotate(c.input, c.only_when_needed), c.expected) << '[' << c.input << ']';
}

TEST(Quotate, UnquoteGivesTheTextBack) {
    for (const string text : {"say \"hi\"", "a b", "\"lead", "trail\"", "C:\\Program Files\\x.exe", "plain", ""})
        EXPECT_EQ(Tovak::unquote(Tovak::quotate(text, false)), text) << text;
    // Left unquoted when not needed, a text must not end in a quote of its own to come back.
    for (const string text : {"say \"hi\"", "a b", "\"lead", "plain", ""})
        EXPECT_EQ(Tovak::unquote(Tovak::quotate(text, true)), text) << text;
}

TEST(Quotate, KeepsAtMost10000CharactersFromADoubledQuote) {
    // The quote at position 1 is doubled, and only 10000 characters from it stay.
    EXPECT_EQ(Tovak::quotate("\"" + string(10005, 'a'), false), "\"\"\"" + string(9999, 'a') + "\"");
    // Without a quote nothing is cut.
    EXPECT_EQ(Tovak::quotate(string(20000, 'a'), false).size(), 20002u);
}

// ---- quoteword ----

TEST(Quoteword, GivesTheFirstWordWithoutQuotes) {
    const std::vector<TextCase> cases = {
        {"\"my prog\" -x", "my prog"},
        {"\"a\"\"b\" c", "a\"b"},
        {"\"open", "open"},
        {"prog -x", "prog"},
        {" prog", ""},
        {"\tprog", ""},
        {"ab\"c d", "ab\"c"},
        {"", ""},
        {"\"", ""},
        {"\"\"", ""},
        {"\"\"\"\"", "\""},
        {"\"ab\"cd", "ab"},
        {"prog\r\nnext", "prog"},
        {"a\vb c", "a\vb"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::quoteword(c.input), c.expected) << '[' << c.input << ']';
}

// ---- headtail ----

struct HeadTailCase {
    string text;
    string head;
    string tail;
};

void expect_headtail(const HeadTailCase& c) {
    string head = "old head";
    string tail = "old tail";
    Tovak::headtail(c.text, head, tail);
    EXPECT_EQ(head, c.head) << '[' << c.text.substr(0, 40) << ']';
    EXPECT_EQ(tail, c.tail) << '[' << c.text.substr(0, 40) << ']';
}

TEST(Headtail, SplitsOffTheFirstItem) {
    const string long_item(255, 'n');
    const std::vector<HeadTailCase> cases = {
        {"prog -x -y", "prog", " -x -y"},
        {"\"my prog\" -x", "\"my prog\"", " -x"},
        {"a,b", "a", ",b"},
        {"prog", "prog", ""},
        {"\"a\"", "\"a\"", ""},
        {"\"a b\",c", "\"a b\"", ",c"},
        {"\"ab\"cd ef", "\"ab\"", "cd ef"},
        {"a\"b c", "a\"b", " c"},
        {"\"" + long_item + "\" x", "\"" + long_item + "\"", " x"},
    };
    for (const auto& c : cases) expect_headtail(c);
}

// Texts whose first item does not start the text, or whose quoted item is odd: the head runs up
// to the end of the first item, so head and tail never overlap and together give the text.
TEST(Headtail, OddFirstItemsStillSplitTheText) {
    const string over_long(300, 'n');
    const std::vector<HeadTailCase> cases = {
        {"  prog -x", "  prog", " -x"},
        {"\x01\tprog x", "\x01\tprog", " x"},
        {" \"my prog\" -x", " \"my prog\"", " -x"},
        {"\"a\"\"b\" c", "\"a\"\"b\"", " c"},
        {"\"never closed x", "\"never closed x", ""},
        {"\"" + over_long + "\" x", "\"" + over_long + "\"", " x"},
        {"\"\" x", "\"\"", " x"},
        {",a", "", ",a"},
        // A zero byte has a code of 32 or less: the first item is empty and ends before it.
        {string("\0abc", 4), "", string("\0abc", 4)},
        {string(" \0abc x", 7), " ", string("\0abc x", 6)},
        {string("\x01\0abc", 5), "\x01", string("\0abc", 4)},
        {string("ab\0c", 4), "ab", string("\0c", 2)},
        {string("\"a\0b\" c", 7), string("\"a\0b\"", 5), " c"},
    };
    for (const auto& c : cases) expect_headtail(c);
}

TEST(Headtail, TailKeepsAtMost5000Characters) {
    expect_headtail({"a " + string(4999, 'b'), "a", " " + string(4999, 'b')});
    expect_headtail({"a " + string(6000, 'b'), "a", " " + string(4999, 'b')});
}

TEST(Headtail, NoItemRaisesTheIndexErrorAndLeavesBothAlone) {
    for (const string text : {"", " ", "\t\r\n", "\x01\x02 \x1f"}) {
        string head = "h";
        string tail = "t";
        EXPECT_THROW(Tovak::headtail(text, head, tail), rtl::EStringListError) << '[' << text << ']';
        EXPECT_EQ(head, "h");
        EXPECT_EQ(tail, "t");
    }
}

// The split written out step by step as the routine was first described: the list's first item,
// looked up in the text, widened to its quotes when a closing one lies within 255 characters.
void stepwise_headtail(const string& text, string& head, string& tail) {
    const auto list = Tovak::wyx_slist();
    list->SetCommaText(text);
    string item = list->Strings(0);
    const std::int32_t p = rtl::Pos(item, text);
    if (p >= 2 && rtl::CharAt(text, p - 1) == '"') {
        const std::int32_t q = Tovak::ipos("\"", p + 1, text);
        if (q != 0) item = rtl::Copy(text, p - 1, q - p + 2);
    }
    head = item;
    tail = rtl::Copy(text, rtl::Length(head) + 1, 5000);
}

// A first item at position 1, or a non-empty quoted one there that is closed and holds no doubled quote.
bool starts_with_plain_item(const string& text) {
    if (text.empty()) return false;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first != '"') return first > 32;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        return i > 1 && (i + 1 == text.size() || text[i + 1] != '"');
    }
    return false;
}

TEST(Headtail, AgreesWithTheStepsOnPlainTextsAndAlwaysGivesTheTextBack) {
    const string alphabet = "ab ,\"";
    std::vector<string> texts = {""};
    for (std::size_t length = 1; length <= 6; ++length) {
        std::vector<string> longer;
        for (const auto& t : texts)
            if (t.size() == length - 1)
                for (char c : alphabet) longer.push_back(t + c);
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    int plain = 0;
    for (const auto& text : texts) {
        SCOPED_TRACE('[' + text + ']');
        string head = "h";
        string tail = "t";
        bool raised = false;
        try {
            Tovak::headtail(text, head, tail);
        } catch (const rtl::EStringListError&) {
            raised = true;
        }
        if (raised) {
            EXPECT_EQ(text.find_first_not_of(' '), string::npos);
            continue;
        }
        EXPECT_EQ(head + tail, text);
        if (!starts_with_plain_item(text)) continue;
        ++plain;
        string step_head;
        string step_tail;
        stepwise_headtail(text, step_head, step_tail);
        EXPECT_EQ(head, step_head);
        EXPECT_EQ(tail, step_tail);
    }
    EXPECT_GT(plain, 1000);
}

// ---- FileExists_unq ----

class FileExistsUnq : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("a.txt", "a");
        dir_.write("my file.txt", "b");
        fs::create_directory(dir_.path() / "sub.d");
    }
    string path(const string& name) const { return dir_ / name; }

    test_support::TempDir dir_;
};

TEST_F(FileExistsUnq, FindsFilesButNotDirectories) {
    struct Case {
        string name;
        bool exists;
    };
    const std::vector<Case> cases = {
        {path("a.txt"), true},
        {"\"" + path("a.txt") + "\"", true},
        {path("my file.txt"), true},
        {"\"" + path("my file.txt") + "\"", true},
        {path("missing.txt"), false},
        {path("sub.d"), false},
        {"\"" + path("sub.d") + "\"", false},
        {path("*.txt"), true},
        {path("?.txt"), true},
        {path("*.none"), false},
        {path("sub.*"), false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Tovak::FileExists_unq(c.name), c.exists) << c.name;
}

// ---- isbatch ----

class Isbatch : public ::testing::Test {
protected:
    void TearDown() override { win32::SetReportedMajorVersion(0); }
};

TEST_F(Isbatch, WindowsNames) {
    rtl::ConventionScope windows(rtl::PathConvention::Windows);
    win32::SetReportedMajorVersion(5);
    EXPECT_TRUE(Tovak::isbatch("\"C:\\dir x\\RUN.BAT\""));
    EXPECT_TRUE(Tovak::isbatch("run.Bat"));
    EXPECT_TRUE(Tovak::isbatch("a.cmd"));
    EXPECT_TRUE(Tovak::isbatch("C:a.CMD"));
    for (const string no : {"a.bat.txt", "a.batch", "dir.bat\\file", "C:.bat:x", "bat", "a.ba", "a.exe", ""})
        EXPECT_FALSE(Tovak::isbatch(no)) << no;
}

TEST_F(Isbatch, PosixNames) {
    win32::SetReportedMajorVersion(5);
    EXPECT_TRUE(Tovak::isbatch("\"/dir x/RUN.BAT\""));
    EXPECT_TRUE(Tovak::isbatch("C:\\x\\a.bat"));  // a backslash is an ordinary character here
    EXPECT_TRUE(Tovak::isbatch("./a.cmd"));
    for (const string no : {"a.bat.txt", "a.batch", "dir.bat/file", "/x.bat/", ""})
        EXPECT_FALSE(Tovak::isbatch(no)) << no;
}

TEST_F(Isbatch, CmdCountsOnlyFromMajorVersion5) {
    win32::SetReportedMajorVersion(4);
    EXPECT_FALSE(Tovak::isbatch("a.cmd"));
    EXPECT_TRUE(Tovak::isbatch("a.bat"));
    win32::SetReportedMajorVersion(5);
    EXPECT_TRUE(Tovak::isbatch("a.cmd"));
    win32::SetReportedMajorVersion(6);
    EXPECT_TRUE(Tovak::isbatch("\"a.CMD\""));
}

}  // namespace
