// An ordered list of texts numbered from 0, each with an associated object (not owned).
#pragma once
#include "rtl/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rtl {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Compares the items at two positions: negative, 0 or positive.
using TStringListSortCompare = std::function<std::int32_t(TStringList& list, std::int32_t index1, std::int32_t index2)>;

class TStringList : public TObject {
public:
    std::int32_t Count() const;

    // Raise EStringListError for an index outside 0 .. Count() - 1.
    const std::string& Strings(std::int32_t index) const;
    void PutString(std::int32_t index, std::string text);  // EStringListError while Sorted
    TObject* Objects(std::int32_t index) const;
    void PutObject(std::int32_t index, TObject* object);

    // Appends, or while Sorted inserts in order; while Sorted a duplicate is handled as
    // Duplicates() says (ignored: the existing index is returned; error: EStringListError).
    std::int32_t Add(std::string text);
    std::int32_t AddObject(std::string text, TObject* object);
    void Insert(std::int32_t index, std::string text);  // EStringListError while Sorted
    void Delete(std::int32_t index);
    void Clear();

    // Position of the first item equal to `text` by the list's order (case-insensitive), or -1.
    std::int32_t IndexOf(const std::string& text) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);  // turning it on sorts the list
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates policy) { duplicates_ = policy; }

    // Ascending, case-insensitive (CompareText), with the unstable middle-pivot quicksort.
    void Sort();
    // Does nothing while Sorted or with fewer than two items; otherwise sorts all items
    // (each keeps its object) with the unstable middle-pivot quicksort over 0 .. Count() - 1.
    void CustomSort(const TStringListSortCompare& compare);
    void Exchange(std::int32_t index1, std::int32_t index2);

    // Change announcements: nested; OnChange fires when the outermost EndUpdate closes.
    void BeginUpdate();
    void EndUpdate();
    std::function<void()> OnChange;

    // The items joined, each followed by a carriage return and line feed.
    std::string Text() const;
    // Replaces the items with the lines of `text` (CR LF, LF or CR end a line).
    void SetText(const std::string& text);
    // Replaces the items with those of the comma text (rtl/CommaText.h) up to its first zero byte.
    void SetCommaText(const std::string& text);

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    void check_index(std::int32_t index) const;
    void changed();
    void quick_sort(std::int32_t left, std::int32_t right, const TStringListSortCompare& compare);
    bool find_sorted(const std::string& text, std::int32_t& index) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
    int update_depth_ = 0;
};

}  // namespace rtl
