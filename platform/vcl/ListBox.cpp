/*
 * Keeps a list box's item texts, selection flags and current index in its own vectors, and mirrors
 * every change into a QListWidget when widgets are available. TListBoxItems edits those vectors
 * directly and keeps texts_ and selected_ the same length. Selection and current index are read
 * from the widget when there is one, otherwise from the stored vectors. With multi-select off,
 * selecting an item goes through SetItemIndex, so at most one item stays selected.
 */
#include "vcl/ListBox.h"

#include "internal/ListIndex.h"
#include "vcl/QtText.h"

#include <QListWidget>

namespace vcl {

// ---- TListBoxItems ----

std::int32_t TListBoxItems::Count() const { return static_cast<std::int32_t>(box_.texts_.size()); }

std::string TListBoxItems::Strings(std::int32_t index) const {
    box_.check_index(index);
    return box_.texts_[static_cast<std::size_t>(index)];
}

std::int32_t TListBoxItems::Add(const std::string& text) {
    box_.texts_.push_back(text);
    box_.selected_.push_back(false);
    if (QListWidget* list = box_.ListWidget()) list->addItem(ToQString(text));
    // The new item is appended, so its index is the last one.
    return Count() - 1;
}

void TListBoxItems::Delete(std::int32_t index) {
    box_.check_index(index);
    const auto at = static_cast<std::ptrdiff_t>(index);
    box_.texts_.erase(box_.texts_.begin() + at);
    box_.selected_.erase(box_.selected_.begin() + at);
    // Removing the current item leaves none current; a later current item shifts down, e.g.
    // current 3 after deleting 1 becomes 2.
    if (box_.item_index_ == index) box_.item_index_ = -1;
    if (box_.item_index_ > index) --box_.item_index_;
    // takeItem only detaches the item from the widget, so it is deleted here.
    if (QListWidget* list = box_.ListWidget()) delete list->takeItem(index);
}

void TListBoxItems::Clear() {
    box_.texts_.clear();
    box_.selected_.clear();
    box_.item_index_ = -1;
    if (QListWidget* list = box_.ListWidget()) list->clear();
}

// ---- TListBox ----

TListBox::TListBox(TComponent* owner)
    : TWinControl(owner, WidgetsAvailable() ? new QListWidget : nullptr), items_(*this) {}

QListWidget* TListBox::ListWidget() const { return static_cast<QListWidget*>(Widget()); }

void TListBox::check_index(std::int32_t index) const {
    if (index < 0 || index >= items_.Count()) RaiseListIndexError(index);
}

void TListBox::SetMultiSelect(bool multi) {
    multi_select_ = multi;
    if (QListWidget* list = ListWidget())
        list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Reapplying the current index drops every other selection left from multi-select mode.
    if (!multi) SetItemIndex(ItemIndex());
}

bool TListBox::Selected(std::int32_t index) const {
    check_index(index);
    if (QListWidget* list = ListWidget()) return list->item(index)->isSelected();
    return selected_[static_cast<std::size_t>(index)];
}

void TListBox::SetSelected(std::int32_t index, bool selected) {
    check_index(index);
    // In single-select mode selecting makes the item current, while deselecting still clears just
    // its own flag.
    if (!multi_select_ && selected) {
        SetItemIndex(index);
        return;
    }
    if (QListWidget* list = ListWidget()) {
        list->item(index)->setSelected(selected);
        return;
    }
    selected_[static_cast<std::size_t>(index)] = selected;
}

std::int32_t TListBox::SelCount() const {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < items_.Count(); ++i) count += Selected(i) ? 1 : 0;
    return count;
}

std::int32_t TListBox::ItemIndex() const {
    if (QListWidget* list = ListWidget()) return list->currentRow();
    return item_index_;
}

void TListBox::SetItemIndex(std::int32_t index) {
    // Out-of-range values such as 5 with three items quietly become -1, meaning none, instead of
    // raising as check_index does.
    if (index < -1 || index >= items_.Count()) index = -1;
    item_index_ = index;
    if (QListWidget* list = ListWidget()) {
        list->clearSelection();
        list->setCurrentRow(index);
        if (index >= 0) list->item(index)->setSelected(true);
        return;
    }
    // Without a widget, all flags are cleared first so only the current item remains selected.
    selected_.assign(selected_.size(), false);
    if (index >= 0) selected_[static_cast<std::size_t>(index)] = true;
}

void TListBox::ApplyColor() { PaintColorAs(QPalette::Base); }

}  // namespace vcl
