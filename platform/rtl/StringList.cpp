#include "rtl/StringList.h"
#include "rtl/CommaText.h"

#include "rtl/Exception.h"
#include "rtl/Text.h"

#include <utility>
#include <vector>

namespace rtl {

std::int32_t TStringList::Count() const { return static_cast<std::int32_t>(items_.size()); }

void TStringList::check_index(std::int32_t index) const {
    if (index < 0 || index >= Count())
        throw EStringListError("String list index " + std::to_string(index) + " out of range");
}

void TStringList::changed() {
    if (update_depth_ == 0 && OnChange) OnChange();
}

const std::string& TStringList::Strings(std::int32_t index) const {
    check_index(index);
    return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::PutString(std::int32_t index, std::string text) {
    // Overwriting an item in place could break the order a sorted list promises.
    if (sorted_) throw EStringListError("Operation not allowed on a sorted string list");
    check_index(index);
    items_[static_cast<std::size_t>(index)].text = std::move(text);
    changed();
}

TObject* TStringList::Objects(std::int32_t index) const {
    check_index(index);
    return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(std::int32_t index, TObject* object) {
    check_index(index);
    items_[static_cast<std::size_t>(index)].object = object;
    changed();
}

// Binary search by CompareText: `index` becomes the first position whose item does not sort
// before `text`; true when the item there equals it.
bool TStringList::find_sorted(const std::string& text, std::int32_t& index) const {
    std::int32_t low = 0;
    std::int32_t high = Count();
    while (low < high) {
        const std::int32_t mid = low + (high - low) / 2;
        if (CompareText(items_[static_cast<std::size_t>(mid)].text, text) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = low;
    return low < Count() && CompareText(items_[static_cast<std::size_t>(low)].text, text) == 0;
}

std::int32_t TStringList::Add(std::string text) { return AddObject(std::move(text), nullptr); }

std::int32_t TStringList::AddObject(std::string text, TObject* object) {
    std::int32_t index = Count();
    if (sorted_ && find_sorted(text, index)) {
        switch (duplicates_) {
        case TDuplicates::dupIgnore: return index;
        case TDuplicates::dupError: throw EStringListError("Duplicate text in a sorted string list");
        case TDuplicates::dupAccept: break;
        }
    }
    items_.insert(items_.begin() + index, Item{std::move(text), object});
    changed();
    return index;
}

void TStringList::Insert(std::int32_t index, std::string text) {
    if (sorted_) throw EStringListError("Operation not allowed on a sorted string list");
    // Inserting at Count() appends.
    if (index < 0 || index > Count())
        throw EStringListError("String list index " + std::to_string(index) + " out of range");
    items_.insert(items_.begin() + index, Item{std::move(text), nullptr});
    changed();
}

void TStringList::Delete(std::int32_t index) {
    check_index(index);
    items_.erase(items_.begin() + index);
    changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    items_.clear();
    changed();
}

std::int32_t TStringList::IndexOf(const std::string& text) const {
    if (sorted_) {
        std::int32_t index = 0;
        return find_sorted(text, index) ? index : -1;
    }
    for (std::int32_t i = 0; i < Count(); ++i)
        if (SameText(items_[static_cast<std::size_t>(i)].text, text)) return i;
    return -1;
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Sort while still unsorted: the sort refuses to touch a list marked sorted.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::Sort() {
    CustomSort([](TStringList& list, std::int32_t a, std::int32_t b) {
        return CompareText(list.Strings(a), list.Strings(b));
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    if (sorted_ || Count() < 2) return;
    BeginUpdate();
    try {
        quick_sort(0, Count() - 1, compare);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Hoare partition around the item at the middle position. The comparer sees positions, so the
// pivot's position is followed when an exchange moves it. Recursing into the smaller part keeps
// the stack shallow; the parts are independent, so the order they are sorted in changes nothing.
void TStringList::quick_sort(std::int32_t left, std::int32_t right, const TStringListSortCompare& compare) {
    while (left < right) {
        std::int32_t i = left;
        std::int32_t j = right;
        std::int32_t pivot = left + (right - left) / 2;
        do {
            // The bounds only matter for a comparer that is not a consistent order.
            while (i < right && compare(*this, i, pivot) < 0) ++i;
            while (j > left && compare(*this, j, pivot) > 0) --j;
            if (i <= j) {
                if (i != j) std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
                if (pivot == i)
                    pivot = j;
                else if (pivot == j)
                    pivot = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - left < right - i) {
            quick_sort(left, j, compare);
            left = i;
        } else {
            quick_sort(i, right, compare);
            right = j;
        }
    }
}

void TStringList::Exchange(std::int32_t index1, std::int32_t index2) {
    check_index(index1);
    check_index(index2);
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    changed();
}

void TStringList::BeginUpdate() { ++update_depth_; }

void TStringList::EndUpdate() {
    if (update_depth_ == 0) return;
    if (--update_depth_ == 0) changed();
}

std::string TStringList::Text() const {
    std::string out;
    for (const Item& item : items_) {
        out += item.text;
        out += "\r\n";
    }
    return out;
}

void TStringList::SetText(const std::string& text) {
    BeginUpdate();
    try {
        Clear();
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find_first_of("\r\n", at);
            if (end == std::string::npos) {
                Add(text.substr(at));
                break;
            }
            Add(text.substr(at, end - at));
            at = end + 1;
            if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStringList::SetCommaText(const std::string& text) {
    // The list was written for zero-terminated texts: a zero byte ends the whole text.
    const std::vector<std::string> items = CommaItems(text.c_str());
    BeginUpdate();
    try {
        Clear();
        for (const std::string& item : items) Add(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

}  // namespace rtl
