/*
 * Tests the Tovak list helpers: a byte comparison with optional case folding of a to z, an
 * in-place sort and a linear find built on that comparison, the two string-list factories that
 * differ in how they treat duplicates, and nfree. Lists are built through list_of and read back
 * through items, so every check compares plain vectors of strings. The sort and find tests depend
 * on the comparison's folding direction: lowercase is raised to uppercase, so '_' (95) lands after
 * every letter (65 to 90) once case is ignored.
 */
#include "Tovak/Tovak.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using Tovak::stupid_compare;

// Collapses a comparison result to -1, 0 or 1, so the reversed-argument check tests only the
// direction and not the size of the difference.
int sign(std::int32_t v) { return (v > 0) - (v < 0); }

// The expected value is the difference of the first unequal bytes after folding, or the length
// difference when one string is a prefix of the other: "abc" against "ABD" ignoring case gives 'C'
// - 'D' = -1, and "abcd" against "a" gives 4 - 1 = 3. The embedded NUL case shows that strings are
// compared by their full length and not up to the first zero byte.
TEST(StupidCompare, OrdersBytesWithOrWithoutCase) {
    struct Case {
        std::string a, b;
        bool case_sensitive;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"abc", "ABD", false, 'C' - 'D'},
        {"abc", "ABC", false, 0},
        {"abc", "ABC", true, 'a' - 'A'},
        {"a", "_", false, 'A' - '_'},  // folded up: 65 against 95
        {"a", "_", true, 'a' - '_'},   // 97 against 95
        {"ab", "abc", false, -1},
        {"ab", "abc", true, -1},
        {"abcd", "a", true, 3},
        {"", "", true, 0},
        {"\xE9", "\xC9", false, 0xE9 - 0xC9},  // nothing beyond a to z folds
        {"\xFF", "a", true, 0xFF - 'a'},       // bytes are unsigned
        {std::string("a\0b", 3), std::string("a\0c", 3), true, 'b' - 'c'},
    };
    // Each case runs in both argument orders, so the comparison must also be antisymmetric in
    // sign.
    for (const Case& c : cases) {
        EXPECT_EQ(stupid_compare(c.a, c.b, c.case_sensitive), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(sign(stupid_compare(c.b, c.a, c.case_sensitive)), -sign(c.expected)) << c.a << " / " << c.b;
    }
}

// Uses the duplicate-accepting factory so that repeated strings such as "abc" twice survive, and
// the list keeps insertion order, which the find test's expected indexes rely on.
std::unique_ptr<rtl::TStringList> list_of(std::initializer_list<const char*> items) {
    auto list = Tovak::wyx_slist_dups();
    for (const char* s : items) list->Add(s);
    return list;
}

std::vector<std::string> items(const rtl::TStringList& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

// The flags read as (descending, case sensitive): case sensitive and ascending puts 'B' (66)
// before 'a' (97), and the descending run reverses that. Ignoring case, "B" and "b" tie, so only
// their place relative to "a" is checked.
TEST(StupidSort, SortsByTheChosenOrderAndDirection) {
    using V = std::vector<std::string>;
    auto list = list_of({"a", "B", "b"});
    Tovak::stupid_string_sort(*list, false, true);
    EXPECT_EQ(items(*list), (V{"B", "a", "b"}));
    Tovak::stupid_string_sort(*list, true, true);
    EXPECT_EQ(items(*list), (V{"b", "a", "B"}));
    Tovak::stupid_string_sort(*list, false, false);
    EXPECT_EQ(items(*list)[0], "a");
    EXPECT_EQ((std::multiset<std::string>{items(*list)[1], items(*list)[2]}), (std::multiset<std::string>{"B", "b"}));
    Tovak::stupid_string_sort(*list, true, false);  // B and b in either order, then a
    EXPECT_EQ(items(*list)[2], "a");
    EXPECT_EQ((std::multiset<std::string>{items(*list)[0], items(*list)[1]}), (std::multiset<std::string>{"B", "b"}));

    // Ignoring case, "Alpha" comes before "alpha2" because it is a prefix of it, and both '_'
    // words follow "zeta" because '_' is compared against uppercase letters.
    auto words = list_of({"tradlo", "_x", "Alpha", "zeta", "alpha2", "Beta", "_a"});
    Tovak::stupid_string_sort(*words, false, false);
    EXPECT_EQ(items(*words), (V{"Alpha", "alpha2", "Beta", "tradlo", "zeta", "_a", "_x"}));  // '_' after letters
}

// The objects travel with their strings: "c", "a", "b" sorted to "a", "b", "c" must bring first,
// second and third into the same order.
TEST(StupidSort, ItemsKeepTheirObjects) {
    rtl::TObject first, second, third;
    auto list = Tovak::wyx_slist();
    list->AddObject("c", &third);
    list->AddObject("a", &first);
    list->AddObject("b", &second);
    Tovak::stupid_string_sort(*list, false, true);
    EXPECT_EQ(list->Objects(0), &first);
    EXPECT_EQ(list->Objects(1), &second);
    EXPECT_EQ(list->Objects(2), &third);
}

// The list's own sort has already ordered it; the unchanged result shows stupid_string_sort leaves
// a list whose Sorted flag is set as it is, even when asked for another order.
TEST(StupidSort, LeavesASortedListAlone) {
    auto list = list_of({"b", "C", "a"});
    list->SetSorted(true);  // the list's own order: a, b, C
    const auto before = items(*list);
    Tovak::stupid_string_sort(*list, true, true);
    EXPECT_EQ(items(*list), before);
}

// The first equal item wins: "ABC" ignoring case matches the "abc" at 1, case sensitive the "ABC"
// at 2. Prefixes and longer strings never match, and an empty list gives -1.
TEST(StupidFind, LooksLinearlyForAnEqualItem) {
    auto list = list_of({"x", "abc", "ABC", "abc"});
    EXPECT_EQ(Tovak::stupid_find(*list, "ABC", false), 1);
    EXPECT_EQ(Tovak::stupid_find(*list, "ABC", true), 2);
    EXPECT_EQ(Tovak::stupid_find(*list, "ab", false), -1);
    EXPECT_EQ(Tovak::stupid_find(*list, "abcd", true), -1);
    auto two = list_of({"x", "abc"});
    EXPECT_EQ(Tovak::stupid_find(*two, "ABC", false), 1);
    EXPECT_EQ(Tovak::stupid_find(*two, "ABC", true), -1);
    EXPECT_EQ(Tovak::stupid_find(*list_of({}), "x", false), -1);
    auto sorted = list_of({"b", "a", "B"});
    sorted->SetSorted(true);
    // The list's own order decides where "B" lands next to "b", so the expected index is read from
    // the list rather than fixed.
    EXPECT_EQ(Tovak::stupid_find(*sorted, "B", true), sorted->Strings(1) == "B" ? 1 : 2);
}

// Adding "X" to a sorted list holding "x" raises under dupError, so the sorted list treats the two
// as equal regardless of case.
TEST(Lists, WyxSlistTakesDuplicatesOnlyWhileUnsorted) {
    auto list = Tovak::wyx_slist();
    EXPECT_EQ(list->Duplicates(), rtl::TDuplicates::dupError);
    EXPECT_FALSE(list->Sorted());
    EXPECT_EQ(list->Count(), 0);
    list->Add("same");
    list->Add("same");
    EXPECT_EQ(list->Count(), 2);
    auto sorted = Tovak::wyx_slist();
    sorted->Add("x");
    sorted->SetSorted(true);
    EXPECT_THROW(sorted->Add("X"), rtl::EStringListError);

    auto dups = Tovak::wyx_slist_dups();
    EXPECT_EQ(dups->Duplicates(), rtl::TDuplicates::dupAccept);
    dups->SetSorted(true);
    dups->Add("x");
    dups->Add("x");
    EXPECT_EQ(dups->Count(), 2);
}

// nfree deletes the object and sets the caller's pointer to null, so a second call on the same
// variable finds null and deletes nothing.
TEST(Lists, NfreeFreesAndForgets) {
    struct Counted : rtl::TObject {
        explicit Counted(int& n) : n_(n) {}
        ~Counted() override { ++n_; }
        int& n_;
    };
    int freed = 0;
    Counted* object = new Counted(freed);
    Tovak::nfree(object);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(freed, 1);
    Tovak::nfree(object);  // none: nothing happens
    EXPECT_EQ(freed, 1);
    auto list = Tovak::wyx_slist();
    // The pointer returned by wyx_slist is also accepted and left null afterwards.
    Tovak::nfree(list);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
