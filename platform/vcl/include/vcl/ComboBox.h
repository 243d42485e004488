// A combo box: a drop-down list with an editable text field above it, and a second drop-down that
// finds: while the field holds typed text it lists the items containing that text.
// Needs a QApplication: the browser always has one.
#pragma once
#include "vcl/Controls.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;

namespace rtl {
class TStringList;
}

namespace vcl {

class TComboBox;

// The items of a combo box, numbered from 0. Each item keeps the exact bytes it was given: they
// name files. Changing the items never fires OnChange.
class TComboBoxItems {
public:
    std::int32_t Count() const;
    // Raises rtl::EStringListError outside 0 .. Count() - 1.
    const std::string& Strings(std::int32_t index) const;
    std::int32_t Add(const std::string& text);
    // Appends every item of `list`, in one step (a long list fills fast).
    void AddStrings(const rtl::TStringList& list);
    // Removes every item; no item is selected afterwards and the text field is empty.
    void Clear();

private:
    friend class TComboBox;
    explicit TComboBoxItems(TComboBox& box) : box_(box) {}
    TComboBox& box_;
};

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);

    TComboBoxItems& Items() { return items_; }
    const TComboBoxItems& Items() const { return items_; }

    // The selected item, -1 for none. After the user has edited the text field it is the item the
    // field names (see OnChange), or -1. Setting it from code selects that item (an index outside
    // the list selects none) and never fires OnChange.
    std::int32_t ItemIndex() const;
    void SetItemIndex(std::int32_t index);

    // The text field. Setting it from code never fires OnChange.
    std::string Text() const;
    void SetText(const std::string& text);

    // Replaces the items with `list`, keeping the selected item when `list` has its exact name
    // (else none is selected); a field holding typed text keeps it. Never fires OnChange.
    void ReplaceItems(const rtl::TStringList& list);

    // Items shown at once in the drop-down list, and the height of each in pixels.
    std::int32_t DropDownCount() const { return drop_down_count_; }
    void SetDropDownCount(std::int32_t count);
    std::int32_t ItemHeight() const { return item_height_; }
    void SetItemHeight(std::int32_t height);

    // Fires when the user picks an entry of the list (mouse or keys), and when the user has typed
    // an item's name in full: the field equals an item, or else matches exactly one item ignoring
    // the case of A to Z (ItemIndex is then that item). There is no inline completion, and
    // leaving the field fires nothing.
    // While the field holds typed text the filter list shows every item containing it, ignoring
    // case, with the count of matches ("no match" when none); Up and Down move its highlight
    // (first on the item the text names, else on the first that begins with it), a click or Enter
    // picks the highlighted item, Esc closes it. Without the filter, Enter picks the item the
    // field names, except one that typing it has just picked.
    // Never fires when code changes the items, the selection or the text.
    TNotifyEvent OnChange;

    QComboBox* Combo() const;
    // The filter list's frame (its list and count are its children); nullptr until first shown.
    QWidget* FilterPopup() const;
    bool FilterVisible() const;

protected:
    void ApplyFont() override;
    void ApplyColor() override;

private:
    friend class TComboBoxItems;
    class Filter;
    class KeyRouter;
    void user_picked(int index);
    void user_edited();
    void edit_done();
    // Picks `index` as the user does: the field shows it, and OnChange fires.
    void pick(std::int32_t index);
    // Keys the box handles before Qt does; true when used.
    bool key_pressed(const QKeyEvent& key);
    void enter_pressed();
    void update_filter();
    void hide_filter();
    void place_filter();
    // The item equal to `text`, else the only one equal to it ignoring the case of A to Z, else -1.
    std::int32_t match_text(const std::string& text) const;
    // Puts Qt's selection and text field back to `index` and `text` (Qt selects by itself at times).
    void restore(int index, const QString& text);

    TComboBoxItems items_;
    std::vector<std::string> texts_;
    // Set while the text field holds what the user typed: the selection it implies.
    std::optional<std::int32_t> edited_index_;
    // The item an edit of the text field fired OnChange for, until a pick, an edit naming no item,
    // or code changing the selection.
    std::optional<std::int32_t> handled_edit_;
    bool edit_pending_ = false;
    // A child of the window, so that it can reach below the box; it goes with the box.
    QPointer<QWidget> filter_;
    // The item of each row of the filter list.
    std::vector<std::int32_t> filter_items_;
    std::int32_t drop_down_count_ = 8;
    std::int32_t item_height_ = 0;
};

}  // namespace vcl
