#include "vcl/ComboBox.h"

#include "internal/ListIndex.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"
#include "vcl/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>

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

// Tells the box each time its drop-down list opens.
class PopupWatcher : public QObject {
public:
    PopupWatcher(std::function<void()> on_open, QObject* parent) : QObject(parent), on_open_(std::move(on_open)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) on_open_();
        return false;
    }

private:
    std::function<void()> on_open_;
};

}  // namespace

// ---- items ----

std::int32_t TComboBoxItems::Count() const { return static_cast<std::int32_t>(box_.texts_.size()); }

const std::string& TComboBoxItems::Strings(std::int32_t index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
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
    box_.handled_edit_.reset();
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
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this](const QString&) { user_edited(); });
    // From the open list every pick counts, even of the entry an edit has just run.
    combo->view()->installEventFilter(new PopupWatcher([this] { handled_edit_.reset(); }, combo));
}

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }

std::int32_t TComboBox::ItemIndex() const {
    if (edited_index_) return *edited_index_;
    return Combo()->currentIndex();
}

void TComboBox::SetItemIndex(std::int32_t index) {
    edited_index_.reset();
    handled_edit_.reset();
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
    edited_index_ = match_text(text);
    handled_edit_.reset();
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

void TComboBox::user_picked(int index) {
    // Qt picks the entry an edit named when Enter is pressed or the field loses the focus; when
    // that edit has run it already, this only accepts it.
    const bool accepting = handled_edit_ == index;
    edited_index_.reset();
    handled_edit_.reset();
    if (!accepting) FireEvent(OnChange, this);
}

void TComboBox::user_edited() {
    // Qt completes the text inline after this signal: the field is judged once the edit is done.
    edited_index_ = -1;
    if (edit_pending_) return;
    edit_pending_ = true;
    QTimer::singleShot(0, Combo(), [this] { edit_done(); });
}

void TComboBox::edit_done() {
    edit_pending_ = false;
    const std::int32_t index = match_text(FromQString(Combo()->lineEdit()->text()));
    edited_index_ = index;
    // A text that names no entry is still being typed: nothing to handle.
    if (index < 0) {
        handled_edit_.reset();
        return;
    }
    // More keys that still name the entry just handled change nothing.
    if (handled_edit_ == index) return;
    handled_edit_ = index;
    FireEvent(OnChange, this);
}

std::int32_t TComboBox::match_text(const std::string& text) const {
    std::int32_t only = -1;
    std::int32_t matches = 0;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        if (texts_[i] == text) return static_cast<std::int32_t>(i);
        if (rtl::SameText(texts_[i], text)) {
            only = static_cast<std::int32_t>(i);
            ++matches;
        }
    }
    return matches == 1 ? only : -1;
}

void TComboBox::restore(int index, const QString& text) {
    QComboBox* combo = Combo();
    if (combo->currentIndex() != index) combo->setCurrentIndex(index);
    if (combo->lineEdit()->text() != text) combo->lineEdit()->setText(text);
}

}  // namespace vcl
