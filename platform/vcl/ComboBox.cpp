#include "vcl/ComboBox.h"

#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"
#include "vcl/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QStringList>
#include <QStyledItemDelegate>

#include <string>

namespace vcl {

namespace {

// Gives every entry of the drop-down list the same fixed height.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    ItemHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};

}  // namespace

// ---- items ----

std::int32_t TComboBoxItems::Count() const { return static_cast<std::int32_t>(box_.texts_.size()); }

const std::string& TComboBoxItems::Strings(std::int32_t index) const {
    if (index < 0 || index >= Count())
        throw rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return box_.texts_[static_cast<std::size_t>(index)];
}

std::int32_t TComboBoxItems::Add(const std::string& text) {
    QComboBox* combo = box_.Combo();
    const int index = combo->currentIndex();
    const QString field = combo->lineEdit()->text();
    box_.texts_.push_back(text);
    combo->addItem(ToQString(text));
    box_.restore(index, field);
    return Count() - 1;
}

void TComboBoxItems::AddStrings(const rtl::TStringList& list) {
    QComboBox* combo = box_.Combo();
    const int index = combo->currentIndex();
    const QString field = combo->lineEdit()->text();
    QStringList texts;
    texts.reserve(list.Count());
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        box_.texts_.push_back(list.Strings(i));
        texts.push_back(ToQString(list.Strings(i)));
    }
    combo->addItems(texts);
    box_.restore(index, field);
}

void TComboBoxItems::Clear() {
    box_.texts_.clear();
    box_.edited_index_.reset();
    box_.Combo()->clear();
    box_.Combo()->clearEditText();
}

// ---- combo box ----

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new QComboBox), items_(*this) {
    QComboBox* combo = Combo();
    combo->setEditable(true);
    // What the user types stays in the field; it never becomes an item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(drop_down_count_);
    if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
    // Only the user's actions: Qt emits these two for neither code nor its own adjustments.
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { user_picked(index); });
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                     [this](const QString& text) { user_edited(text); });
}

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }

std::int32_t TComboBox::ItemIndex() const {
    if (edited_index_) return *edited_index_;
    return Combo()->currentIndex();
}

void TComboBox::SetItemIndex(std::int32_t index) {
    edited_index_.reset();
    if (index < 0 || index >= items_.Count()) index = -1;
    Combo()->setCurrentIndex(index);
}

std::string TComboBox::Text() const {
    const QString field = Combo()->lineEdit()->text();
    const int current = Combo()->currentIndex();
    // A listed name comes back with its exact bytes.
    if (!edited_index_ && current >= 0 && field == Combo()->itemText(current))
        return texts_[static_cast<std::size_t>(current)];
    return FromQString(field);
}

void TComboBox::SetText(const std::string& text) {
    Combo()->lineEdit()->setText(ToQString(text));
    edited_index_ = find_text(text);
}

void TComboBox::SetDropDownCount(std::int32_t count) {
    drop_down_count_ = count;
    Combo()->setMaxVisibleItems(count);
}

void TComboBox::SetItemHeight(std::int32_t height) {
    item_height_ = height;
    if (height > 0) Combo()->setItemDelegate(new ItemHeightDelegate(height, Combo()));
}

void TComboBox::ApplyFont() {
    TWinControl::ApplyFont();
    // The drop-down list is a window of its own and takes no font from the box by itself.
    Combo()->view()->setFont(Combo()->font());
}

void TComboBox::ApplyColor() {
    TWinControl::ApplyColor();
    const QColor background = ToQColor(Color());
    if (background.isValid()) {
        // The text field and the drop-down list paint their background with these roles.
        QPalette palette = Combo()->palette();
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Button, background);
        Combo()->setPalette(palette);
    }
    Combo()->view()->setPalette(Combo()->palette());
}

void TComboBox::user_picked(int) {
    edited_index_.reset();
    FireEvent(OnChange, this);
}

void TComboBox::user_edited(const QString& text) {
    edited_index_ = find_text(FromQString(text));
    FireEvent(OnChange, this);
}

std::int32_t TComboBox::find_text(const std::string& text) const {
    for (std::size_t i = 0; i < texts_.size(); ++i)
        if (rtl::SameText(texts_[i], text)) return static_cast<std::int32_t>(i);
    return -1;
}

void TComboBox::restore(int index, const QString& text) {
    QComboBox* combo = Combo();
    if (combo->currentIndex() != index) combo->setCurrentIndex(index);
    if (combo->lineEdit()->text() != text) combo->lineEdit()->setText(text);
}

}  // namespace vcl
