// A list box: items, the selected one, or several with MultiSelect.
#pragma once
#include "vcl/Controls.h"

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

namespace vcl {

class TListBox;

// The items of a list box, numbered from 0. Each item keeps the exact bytes it was given.
class TListBoxItems {
public:
    std::int32_t Count() const;
    // Raises rtl::EStringListError outside 0 .. Count() - 1.
    std::string Strings(std::int32_t index) const;
    std::int32_t Add(const std::string& text);
    void Delete(std::int32_t index);
    void Clear();

private:
    friend class TListBox;
    explicit TListBoxItems(TListBox& box) : box_(box) {}
    TListBox& box_;
};

class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* owner);

    TListBoxItems& Items() { return items_; }
    const TListBoxItems& Items() const { return items_; }

    // Several items may be selected at once (extended selection with Shift and Ctrl).
    bool MultiSelect() const { return multi_select_; }
    void SetMultiSelect(bool multi);
    // Raises rtl::EStringListError outside 0 .. Count() - 1.
    bool Selected(std::int32_t index) const;
    void SetSelected(std::int32_t index, bool selected);
    std::int32_t SelCount() const;
    // The current item, -1 for none; setting it selects that item alone.
    std::int32_t ItemIndex() const;
    void SetItemIndex(std::int32_t index);

    QListWidget* ListWidget() const;

protected:
    void ApplyColor() override;  // the list's background

private:
    friend class TListBoxItems;
    void check_index(std::int32_t index) const;

    TListBoxItems items_;
    bool multi_select_ = false;
    // The items' bytes; the widget shows them. Without a widget the selection is kept here too.
    std::vector<std::string> texts_;
    std::vector<bool> selected_;
    std::int32_t item_index_ = -1;
};

}  // namespace vcl
