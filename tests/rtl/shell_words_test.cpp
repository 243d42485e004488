/*
 * Checks rtl::SplitShellWords against one shared table of inputs and the words a POSIX shell makes
 * of them by quoting, backslashes and whitespace alone; dollar signs, backquotes, globs and
 * operators stay literal. The same table is then given to /bin/sh, skipping inputs with characters
 * the shell would expand or read as syntax, to confirm the table matches the shell. A separate
 * test checks that an unclosed quote fails with a message naming that quote and leaves the output
 * empty.
 */
#include "rtl/ShellWords.h"

#include "test_support/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct Case {
    std::string text;
    Words words;
};

// Quotes and backslashes as a POSIX shell reads them, and nothing else.
const std::vector<Case> cases{
    {"", {}},
    {" \t\n ", {}},
    {"a b\tc\nd", {"a", "b", "c", "d"}},
    {"  lead and trail  ", {"lead", "and", "trail"}},
    {"'a b' c", {"a b", "c"}},
    {"\"a b\"c", {"a bc"}},
    {"a'b'\"c\"d", {"abcd"}},
    {"'' \"\" x''", {"", "", "x"}},
    {"'it'\\''s'", {"it's"}},
    {"a\\ b \\'x\\\"", {"a b", "'x\""}},
    {"'a\\b \"c\"'", {"a\\b \"c\""}},
    {"\"a\\\"b\"", {"a\"b"}},
    {"\"a\\$b\\`c\\\\d\\e\\'\"", {"a$b`c\\d\\e\\'"}},
    {"a\\\nb \"c\\\nd\" \\\n e", {"ab", "cd", "e"}},
    {"''\\\n", {""}},
    {"x\\", {"x\\"}},
    {"'a\nb'", {"a\nb"}},
    {"$HOME `id` a;b c|d *.exe ~ #x (y) >z <w &v ?",
     {"$HOME", "`id`", "a;b", "c|d", "*.exe", "~", "#x", "(y)", ">z", "<w", "&v", "?"}},
    {"\"$HOME\" '$(id)'", {"$HOME", "$(id)"}},
    {"caf\xC3\xA9 \xFF", {"caf\xC3\xA9", "\xFF"}},
};

TEST(SplitShellWords, QuotesAndBackslashesAloneShapeTheWords) {
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        // Seeds both outputs with junk to show the function replaces them rather than appending to
        // them.
        Words words{"left over"};
        std::string error = "left over";
        EXPECT_TRUE(rtl::SplitShellWords(c.text, words, error));
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(error, "");
    }
}

TEST(SplitShellWords, AQuoteLeftOpenIsRefused) {
    struct Refused {
        std::string text;
        std::string error;
    };
    for (const Refused& r : std::vector<Refused>{{"'abc", "a single quote (') is not closed"},
                                                 {"a \"b c", "a double quote (\") is not closed"},
                                                 {"\"a\\\"", "a double quote (\") is not closed"},
                                                 {"ok 'x'y'", "a single quote (') is not closed"}}) {
        SCOPED_TRACE(r.text);
        Words words{"left over"};
        std::string error;
        EXPECT_FALSE(rtl::SplitShellWords(r.text, words, error));
        EXPECT_EQ(error, r.error);
        // A failure still clears the words it was handed.
        EXPECT_TRUE(words.empty());
    }
}

// The cases without a byte the shell would treat as more than quoting split as /bin/sh splits them.
TEST(SplitShellWords, AgreesWithTheShellWhereOnlyQuotingIsInvolved) {
    for (const Case& c : cases) {
        // Newline is in the skip list, so the backslash-newline and quoted-newline cases are
        // checked only against the table.
        if (c.text.find_first_of("$`;|&<>*?~#()[]{}!=\n") != std::string::npos) continue;
        SCOPED_TRACE("[" + c.text + "]");
        // printf repeats its format for each argument, ending each word with a zero byte; the
        // leading mark ensures at least one word even when the input yields none.
        test_support::ChildProcess shell({"/bin/sh", "-c", "printf '%s\\0' mark " + c.text});
        const std::string out = shell.read_rest();
        ASSERT_EQ(shell.wait(), 0);
        Words by_shell;
        for (std::size_t at = 0; at < out.size();) {
            const std::size_t end = out.find('\0', at);
            by_shell.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_FALSE(by_shell.empty());
        // Drops the mark before comparing.
        EXPECT_EQ(Words(by_shell.begin() + 1, by_shell.end()), c.words);
    }
}

}  // namespace
