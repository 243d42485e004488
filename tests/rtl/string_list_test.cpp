/*
 * Exercises rtl::TStringList, a list of strings each paired with an optional TObject pointer. It
 * covers index checks and their messages, editing, the sorted mode with its duplicates policy,
 * CustomSort and Sort ordering, change announcements batched by BeginUpdate and EndUpdate, and
 * conversion to and from line text and comma text. The helpers read the list back as a vector and
 * capture the message of the EStringListError an action raises, so each test compares plain
 * values. As the expected orders show, case-insensitive comparison folds ASCII letters only.
 */
#include "rtl/StringList.h"

#include "rtl/Exception.h"
#include "rtl/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using rtl::TDuplicates;
using rtl::TStringList;

// Copies every string in index order, which is the form all comparisons below use.
std::vector<std::string> items(const TStringList& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

void fill(TStringList& list, const std::vector<std::string>& texts) {
    for (const auto& t : texts) list.Add(t);
}

// Returns the message of the string-list error the action raises, or a marker text when it returns
// normally; other exception types propagate and fail the test.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const rtl::EStringListError& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

TEST(TStringList, RaisesTheIndexErrorOutsideTheItems) {
    TStringList list;
    fill(list, {"a", "b", "c"});
    // Valid indexes run from 0 to Count() - 1, so 3 is one past the last of three items.
    EXPECT_EQ(message_of([&] { list.Strings(3); }), "String list index 3 out of range");
    EXPECT_EQ(message_of([&] { list.Strings(-1); }), "String list index -1 out of range");
    EXPECT_EQ(message_of([&] { list.Objects(7); }), "String list index 7 out of range");
    EXPECT_EQ(message_of([&] { list.PutString(3, "x"); }), "String list index 3 out of range");
    EXPECT_EQ(message_of([&] { list.PutObject(-2, nullptr); }), "String list index -2 out of range");
    EXPECT_EQ(message_of([&] { list.Delete(3); }), "String list index 3 out of range");
    EXPECT_EQ(message_of([&] { list.Exchange(0, 3); }), "String list index 3 out of range");
    // Insert accepts Count() itself, so 4 is the first position it refuses for three items.
    EXPECT_EQ(message_of([&] { list.Insert(4, "x"); }), "String list index 4 out of range");
    TStringList empty;
    EXPECT_EQ(message_of([&] { empty.Strings(0); }), "String list index 0 out of range");
    // Nothing changed on the way.
    EXPECT_EQ(items(list), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TStringList, EditsItemsAndTheirObjects) {
    rtl::TObject one, two;
    TStringList list;
    EXPECT_EQ(list.AddObject("x", &one), 0);
    EXPECT_EQ(list.Add("z"), 1);
    list.Insert(1, "y");
    list.Insert(3, "end");  // at Count(): appends
    list.PutObject(2, &two);
    list.PutString(0, "X");
    EXPECT_EQ(items(list), (std::vector<std::string>{"X", "y", "z", "end"}));
    EXPECT_EQ(list.Objects(0), &one);
    EXPECT_EQ(list.Objects(1), nullptr);
    EXPECT_EQ(list.Objects(2), &two);
    // Exchange moves the object pointers along with the strings, so each object stays with its
    // text.
    list.Exchange(0, 2);
    EXPECT_EQ(list.Strings(0), "z");
    EXPECT_EQ(list.Objects(0), &two);
    EXPECT_EQ(list.Objects(2), &one);
    list.Delete(1);
    EXPECT_EQ(items(list), (std::vector<std::string>{"z", "X", "end"}));
    EXPECT_EQ(list.IndexOf("x"), 1);  // case-insensitive
    EXPECT_EQ(list.IndexOf("END"), 2);
    // Only whole items match; a prefix of one does not.
    EXPECT_EQ(list.IndexOf("en"), -1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf("z"), -1);
}

TEST(TStringList, ConsultsTheDuplicatesPolicyOnlyWhileSorted) {
    // While the list is unsorted, Add appends every item whatever the policy, including exact and
    // case-differing duplicates.
    for (const TDuplicates policy : {TDuplicates::dupIgnore, TDuplicates::dupAccept, TDuplicates::dupError}) {
        SCOPED_TRACE(static_cast<int>(policy));
        TStringList list;
        list.SetDuplicates(policy);
        fill(list, {"b", "a", "b", "B"});
        EXPECT_EQ(items(list), (std::vector<std::string>{"b", "a", "b", "B"}));
    }

    TStringList ignore;
    // With no policy set, adding a case variant of an existing item returns that item's index and
    // adds nothing.
    ignore.SetSorted(true);
    fill(ignore, {"pear", "apple"});
    EXPECT_EQ(ignore.Add("APPLE"), 0);  // the existing item's index, nothing added
    EXPECT_EQ(items(ignore), (std::vector<std::string>{"apple", "pear"}));

    TStringList accept;
    accept.SetDuplicates(TDuplicates::dupAccept);
    // The policy is set before sorting is turned on; with dupAccept both apple and Apple stay,
    // next to each other, in an order the test leaves open.
    accept.SetSorted(true);
    fill(accept, {"pear", "apple", "Apple"});
    EXPECT_EQ(accept.Count(), 3);
    EXPECT_TRUE(rtl::SameText(accept.Strings(0), "apple"));
    EXPECT_TRUE(rtl::SameText(accept.Strings(1), "apple"));
    EXPECT_EQ(accept.Strings(2), "pear");

    TStringList error;
    error.SetDuplicates(TDuplicates::dupError);
    error.SetSorted(true);
    fill(error, {"pear", "apple"});
    // With dupError, a duplicate that differs only in case raises, and the list is left as it was.
    EXPECT_EQ(message_of([&] { error.Add("Pear"); }), "Duplicate text in a sorted string list");
    EXPECT_EQ(items(error), (std::vector<std::string>{"apple", "pear"}));
}

TEST(TStringList, KeepsASortedListInOrder) {
    TStringList list;
    fill(list, {"delta", "Alpha", "charlie", "Bravo"});
    list.SetSorted(true);  // sorts what is there
    EXPECT_EQ(items(list), (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}));
    // Add on a sorted list inserts at the sorted position and returns it: beta goes between Alpha
    // and Bravo, at 1.
    EXPECT_EQ(list.Add("beta"), 1);
    EXPECT_EQ(list.Add("zulu"), 5);
    EXPECT_EQ(list.Add("_"), 6);  // '_' (95) sorts after the upper-cased letters
    EXPECT_EQ(list.IndexOf("CHARLIE"), 3);
    EXPECT_EQ(list.IndexOf("carl"), -1);
    // Putting an item at a chosen position or rewriting one in place could break the order, so
    // both raise while the list is sorted.
    EXPECT_EQ(message_of([&] { list.Insert(0, "x"); }), "Operation not allowed on a sorted string list");
    EXPECT_EQ(message_of([&] { list.PutString(0, "x"); }), "Operation not allowed on a sorted string list");
    // Turning sorting off allows positional inserts again without re-sorting.
    list.SetSorted(false);
    list.Insert(0, "zz");
    EXPECT_EQ(list.Strings(0), "zz");
}

TEST(TStringList, CustomSortKeepsEachItemsObjectAndAnnouncesOneChange) {
    std::vector<std::unique_ptr<rtl::TObject>> objects;
    TStringList list;
    const std::vector<std::string> texts = {"d", "b", "e", "a", "c"};
    for (const auto& t : texts) {
        objects.push_back(std::make_unique<rtl::TObject>());
        list.AddObject(t, objects.back().get());
    }
    int changes = 0;
    // OnChange is set after the items are added, so only the sort's announcements are counted.
    list.OnChange = [&] { ++changes; };
    list.CustomSort(
        [](TStringList& l, std::int32_t i, std::int32_t j) { return rtl::CompareStr(l.Strings(i), l.Strings(j)); });
    EXPECT_EQ(items(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The whole sort announces one change, not one per exchange.
    EXPECT_EQ(changes, 1);
    // The texts are distinct, so finding each sorted text in the original order identifies the
    // object that must still travel with it.
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const auto at =
            std::find(texts.begin(), texts.end(), list.Strings(static_cast<std::int32_t>(k))) - texts.begin();
        EXPECT_EQ(list.Objects(static_cast<std::int32_t>(k)), objects[static_cast<std::size_t>(at)].get());
    }
}

TEST(TStringList, CustomSortDoesNothingWhenSortedOrShort) {
    int calls = 0;
    const rtl::TStringListSortCompare counting = [&](TStringList&, std::int32_t, std::int32_t) {
        ++calls;
        return 0;
    };
    int changes = 0;
    TStringList one;
    one.OnChange = [&] { ++changes; };
    one.Add("x");
    // Resets the count after Add's own announcement, so only CustomSort is measured.
    changes = 0;
    // A one-item list is left as it is without calling the comparer.
    one.CustomSort(counting);
    TStringList sorted;
    sorted.SetSorted(true);
    fill(sorted, {"a", "b", "c"});
    sorted.OnChange = [&] { ++changes; };
    // A sorted list ignores CustomSort even with a reversing comparer: the comparer is never
    // called, nothing is announced and the order is kept.
    sorted.CustomSort([&](TStringList& l, std::int32_t i, std::int32_t j) {
        ++calls;
        return -rtl::CompareStr(l.Strings(i), l.Strings(j));
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(items(sorted), (std::vector<std::string>{"a", "b", "c"}));
}

// The middle-pivot exchange sort is not stable: three equal items come out reversed.
TEST(TStringList, CustomSortIsNotStable) {
    TStringList list;
    fill(list, {"x1", "x2", "x3"});
    list.CustomSort([](TStringList&, std::int32_t, std::int32_t) { return 0; });
    EXPECT_EQ(items(list), (std::vector<std::string>{"x3", "x2", "x1"}));
}

// The comparer sees positions; the pivot moves as items are exchanged. Many sizes and many
// equal keys catch a pivot that is not followed.
TEST(TStringList, CustomSortSortsRandomListsOfEverySmallSize) {
    // The fixed seed makes every run sort the same lists.
    std::mt19937 random(12345);
    for (int size = 0; size <= 64; ++size) {
        for (int round = 0; round < 20; ++round) {
            TStringList list;
            std::vector<std::string> expected;
            for (int k = 0; k < size; ++k) {
                // Odd rounds draw from only three letters, which forces many equal keys; even
                // rounds use all 26.
                const std::string key(1, static_cast<char>('a' + random() % (round % 2 ? 3 : 26)));
                list.Add(key);
                expected.push_back(key);
            }
            list.CustomSort([](TStringList& l, std::int32_t i, std::int32_t j) {
                return rtl::CompareStr(l.Strings(i), l.Strings(j));
            });
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(items(list), expected) << "size " << size;
        }
    }
}

TEST(TStringList, SortsDescendingThroughTheComparer) {
    TStringList list;
    fill(list, {"a", "B", "b"});
    // Swapping the arguments gives descending order; B and b compare equal, so their relative
    // order is left open.
    list.CustomSort(
        [](TStringList& l, std::int32_t i, std::int32_t j) { return rtl::CompareText(l.Strings(j), l.Strings(i)); });
    EXPECT_TRUE(rtl::SameText(list.Strings(0), "b"));
    EXPECT_TRUE(rtl::SameText(list.Strings(1), "b"));
    EXPECT_EQ(list.Strings(2), "a");
    // CompareStr is byte-wise and case-sensitive, so B (66) precedes a (97) and b (98).
    list.CustomSort(
        [](TStringList& l, std::int32_t i, std::int32_t j) { return rtl::CompareStr(l.Strings(i), l.Strings(j)); });
    EXPECT_EQ(items(list), (std::vector<std::string>{"B", "a", "b"}));
}

TEST(TStringList, SortIgnoresCaseOfLettersOnly) {
    TStringList list;
    fill(list, {"Zeta.exe", "alpha.exe", "_x", "Beta", "\xe9", "10", "9"});
    list.Sort();
    // Digits compare as characters, so 10 precedes 9. Letters fold to upper case, which puts _
    // (95) after Z (90). Byte 0xE9 is above every ASCII byte and is not folded, so it comes last.
    EXPECT_EQ(items(list), (std::vector<std::string>{"10", "9", "alpha.exe", "Beta", "Zeta.exe", "_x", "\xe9"}));
}

TEST(TStringList, SurvivesALargeAlreadySortedList) {
    TStringList list;
    // 100000 items that are already in order; the test checks only that Sort finishes and leaves
    // them strictly ascending.
    for (int k = 0; k < 100000; ++k) list.Add(std::to_string(1000000 + k));
    list.Sort();
    for (int k = 1; k < list.Count(); ++k) ASSERT_LT(rtl::CompareText(list.Strings(k - 1), list.Strings(k)), 0);
}

TEST(TStringList, AnnouncesChangesOnceOutsideUpdates) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.Add("a");
    EXPECT_EQ(changes, 1);
    // Updates nest: announcements resume only once EndUpdate has matched every BeginUpdate, and
    // one change then covers everything done inside.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    list.EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(changes, 2);
}

TEST(TStringList, JoinsAndSplitsLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF, a lone LF and a lone CR each end a line. A final terminator adds no empty line, LF
    // followed by CR counts as two breaks, and embedded zero bytes stay part of the line.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        // Each list starts with an item to show that SetText replaces the contents rather than
        // appending.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(items(list), c.lines);
    }
    TStringList list;
    fill(list, {"a", "", "b"});
    // Text joins the items with CR LF and ends every line with it, the last line included.
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(TStringList().Text(), "");
}

TEST(TStringList, ParsesCommaText) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
    };
    // Items split at commas and at any byte from 1 through 32. A double-quoted item may hold those
    // bytes, reads a doubled quote as one quote, and ends at its closing quote even with no
    // separator after it. An unclosed quote takes the rest of the text. A blank item between
    // commas is kept, but not one after a final comma.
    const std::vector<Case> cases = {
        {"", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"a b  c", {"a", "b", "c"}},
        {"  a , b  ", {"a", "b"}},
        {"\t\x01"
         "a\x1f"
         "b",
         {"a", "b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"", {""}},
        {"\"x,y\" z", {"x,y", "z"}},
        {"\"abc\"def", {"abc", "def"}},
        {"\"open", {"open"}},
        {"ab\"c\",d", {"ab\"c\"", "d"}},  // a quote inside an unquoted item is plain
        {",a", {"", "a"}},
        {"a,,b", {"a", "", "b"}},
        {"a, ,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {"a ,", {"a"}},
        {std::string("a,b\0c,d", 7), {"a", "b"}},  // a zero byte ends the text
        {"\x7f,\xe9", {"\x7f", "\xe9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.Add("old");
        list.SetCommaText(c.text);
        EXPECT_EQ(items(list), c.items);
    }
}

TEST(TStringList, CommaTextIntoASortedListFollowsItsPolicy) {
    TStringList list;
    list.SetSorted(true);
    // Items from comma text obey the sorted order and the duplicates policy, so B is dropped as a
    // duplicate of b.
    list.SetCommaText("b,a,B");
    EXPECT_EQ(items(list), (std::vector<std::string>{"a", "b"}));
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_EQ(message_of([&] { list.SetCommaText("x,X"); }), "Duplicate text in a sorted string list");
}

}  // namespace
