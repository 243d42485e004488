// The comma-text grammar on its own: where an item ends, which the library's splitter relies on.
#include "rtl/CommaText.h"

#include "test_support/watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(NextCommaItem, EndsBehindTheItemAndItsClosingQuote) {
    struct Case {
        std::string text;
        std::size_t from;
        std::optional<std::string> item;  // none: only skipped codes remain
        std::size_t end;
    };
    const std::vector<Case> cases = {
        {"", 0, std::nullopt, 0},
        {" \t\x01", 0, std::nullopt, 0},
        {"prog -x", 0, "prog", 4},
        {"prog -x", 4, "-x", 7},
        {"\"my prog\" -x", 0, "my prog", 9},
        {"\"a\"\"b\" c", 0, "a\"b", 6},
        {"\"open", 0, "open", 5},
        {"a,b", 0, "a", 1},
        {",b", 0, "", 0},
        {"  x", 0, "x", 3},
        {std::string("a\0b", 3), 0, "a", 1},  // a zero byte ends a bare item
        {std::string("\0b", 2), 0, "", 0},    // and is not skipped before one
        {"\xe9\x7f", 0, "\xe9\x7f", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text) + " from " + std::to_string(c.from));
        const std::optional<rtl::CommaItem> item = rtl::NextCommaItem(c.text, c.from);
        ASSERT_EQ(item.has_value(), c.item.has_value());
        if (!item) continue;
        EXPECT_EQ(item->text, *c.item);
        EXPECT_EQ(item->end, c.end);
    }
}

TEST(CommaItems, OneCommaWithItsBlanksOrBlanksAloneSeparateAndAZeroByteEndsTheText) {
    using Items = std::vector<std::string>;
    struct Case {
        std::string text;
        Items items;
    };
    const std::vector<Case> cases = {
        {"a, ,b", {"a", "", "b"}},
        {"a b,c ,", {"a", "b", "c"}},
        {"\"x,y\"z", {"x,y", "z"}},
        {" , ", {""}},
        // Before, every one of these found an empty item at the zero byte, forever.
        {std::string("a\0b", 3), {"a"}},
        {std::string("\0\0", 2), {}},
        {std::string("a,\0,b", 5), {"a"}},
        {std::string("\"a\0b\",c", 7), {"a"}},
        {std::string("a \0", 3), {"a"}},
    };
    // A regression here loops while its memory climbs: bounded, it fails instead.
    const test_support::Watchdog watchdog("CommaItems", std::chrono::seconds(10), std::size_t{64} << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(rtl::CommaItems(c.text), c.items);
    }
}

}  // namespace
