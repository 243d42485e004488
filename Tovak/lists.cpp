// String lists: the library's two makers, its byte orders, sort and linear search.
#include "Tovak/Tovak.h"

#include "rtl/Text.h"

namespace Tovak {

std::unique_ptr<rtl::TStringList> wyx_slist() {
    auto list = std::make_unique<rtl::TStringList>();
    // dupError raises on a duplicate only once the list is sorted; an unsorted list still accepts
    // duplicates.
    list->SetDuplicates(rtl::TDuplicates::dupError);
    return list;
}

std::unique_ptr<rtl::TStringList> wyx_slist_dups() {
    auto list = std::make_unique<rtl::TStringList>();
    list->SetDuplicates(rtl::TDuplicates::dupAccept);
    return list;
}

std::int32_t stupid_compare(const std::string& a, const std::string& b, bool case_sensitive) {
    return case_sensitive ? rtl::CompareStr(a, b) : rtl::CompareText(a, b);
}

void stupid_string_sort(rtl::TStringList& list, bool descending, bool case_sensitive) {
    // Descending swaps the two items passed to the comparison instead of negating its result: with
    // "a" and "b", the comparison sees ("b", "a") and puts "b" first.
    list.CustomSort([descending, case_sensitive](rtl::TStringList& l, std::int32_t i, std::int32_t j) {
        if (descending) return stupid_compare(l.Strings(j), l.Strings(i), case_sensitive);
        return stupid_compare(l.Strings(i), l.Strings(j), case_sensitive);
    });
}

std::int32_t stupid_find(const rtl::TStringList& list, const std::string& text, bool case_sensitive) {
    const std::int32_t count = list.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& item = list.Strings(i);
        // Without case sensitivity, equality means CompareText returns 0, which ignores the case
        // of a to z only; "abc" matches "ABC" at the first such index.
        if (case_sensitive ? item == text : rtl::CompareText(item, text) == 0) return i;
    }
    return -1;
}

}  // namespace Tovak
