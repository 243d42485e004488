#include "vcl/ComboBox.h"

#include "internal/ListIndex.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"
#include "vcl/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QSignalBlocker>
#include <QStringList>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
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

// The box itself. Leaving its field judges nothing: Qt would pick the item the field names.
class SelectorBox : public QComboBox {
public:
    std::function<void()> OnFocusLost;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        {
            const QSignalBlocker quiet(lineEdit());
            QComboBox::focusOutEvent(event);
        }
        if (OnFocusLost) OnFocusLost();
    }
};

}  // namespace

// The filter list: the matching items, and under them how many there are.
class TComboBox::Filter : public QFrame {
public:
    explicit Filter(QWidget* window)
        : QFrame(window), list_(new QListView(this)), model_(new QStringListModel(this)), count_(new QLabel(this)) {
        setObjectName(QStringLiteral("selector filter"));
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        layout->addWidget(list_, 1);
        layout->addWidget(count_);
        // The keys stay in the field; the list only shows and takes clicks.
        list_->setFocusPolicy(Qt::NoFocus);
        list_->setUniformItemSizes(true);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setModel(model_);
        count_->setContentsMargins(4, 1, 4, 1);
        hide();
    }
    QListView* List() const { return list_; }
    QLabel* Count() const { return count_; }
    int Rows() const { return model_->rowCount(); }
    int CurrentRow() const { return list_->currentIndex().row(); }
    void SetCurrentRow(int row) {
        list_->setCurrentIndex(row >= 0 ? model_->index(row) : QModelIndex());
        if (row >= 0) list_->scrollTo(model_->index(row));
    }
    void SetRows(const QStringList& rows) { model_->setStringList(rows); }

private:
    QListView* list_;
    QStringListModel* model_;
    QLabel* count_;
};

// Sees the box's keys before Qt does, and its moves, which the filter list follows.
class TComboBox::KeyRouter : public QObject {
public:
    KeyRouter(TComboBox& box, QObject* parent) : QObject(parent), box_(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: return box_.key_pressed(*static_cast<QKeyEvent*>(event));
        case QEvent::Move:
        case QEvent::Resize:
            if (box_.FilterVisible()) box_.place_filter();
            return false;
        default: return false;
        }
    }

private:
    TComboBox& box_;
};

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
    if (box_.FilterVisible()) box_.update_filter();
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
    if (box_.FilterVisible()) box_.update_filter();
}

void TComboBoxItems::Clear() {
    box_.texts_.clear();
    box_.edited_index_.reset();
    box_.handled_edit_.reset();
    box_.hide_filter();
    box_.Combo()->clear();
    box_.Combo()->clearEditText();
}

// ---- combo box ----

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new SelectorBox), items_(*this) {
    auto* combo = static_cast<SelectorBox*>(Combo());
    combo->setEditable(true);
    // What the user types stays in the field; it never becomes an item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // A completed prefix is no choice of the user's: the filter list shows the matches instead.
    combo->setCompleter(nullptr);
    auto* router = new KeyRouter(*this, combo);
    combo->installEventFilter(router);
    combo->lineEdit()->installEventFilter(router);
    combo->OnFocusLost = [this] { hide_filter(); };
    combo->setMaxVisibleItems(drop_down_count_);
    if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
    // Only the user's actions: Qt emits these two for neither code nor its own adjustments.
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { user_picked(index); });
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this](const QString&) { user_edited(); });
    // From the open list every pick counts, even of the entry an edit has just run.
    combo->view()->installEventFilter(new PopupWatcher(
        [this] {
            handled_edit_.reset();
            hide_filter();
        },
        combo));
}

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }

QWidget* TComboBox::FilterPopup() const { return filter_; }

bool TComboBox::FilterVisible() const { return filter_ && filter_->isVisible(); }

std::int32_t TComboBox::ItemIndex() const {
    if (edited_index_) return *edited_index_;
    return Combo()->currentIndex();
}

void TComboBox::SetItemIndex(std::int32_t index) {
    edited_index_.reset();
    handled_edit_.reset();
    hide_filter();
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
    hide_filter();
    Combo()->lineEdit()->setText(ToQString(text));
    edited_index_ = match_text(text);
    handled_edit_.reset();
}

void TComboBox::ReplaceItems(const rtl::TStringList& list) {
    QComboBox* combo = Combo();
    const QString field = combo->lineEdit()->text();
    const bool typed = edited_index_.has_value();
    const int current = combo->currentIndex();
    const std::string selected = current >= 0 ? texts_[static_cast<std::size_t>(current)] : std::string();
    texts_.clear();
    QStringList shown;
    shown.reserve(list.Count());
    int keep = -1;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        if (current >= 0 && keep < 0 && list.Strings(i) == selected) keep = i;
        texts_.push_back(list.Strings(i));
        shown.push_back(ToQString(list.Strings(i)));
    }
    combo->clear();
    combo->addItems(shown);
    restore(keep, typed ? field : keep >= 0 ? combo->itemText(keep) : QString());
    handled_edit_.reset();
    if (typed)
        edited_index_ = match_text(FromQString(field));
    else
        edited_index_.reset();
    if (FilterVisible()) update_filter();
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
    // Qt picks an item the field names only as the list opens, or when a pick from the list or an
    // arrow key has chosen it; an edit that has run it already is accepted then, not run again.
    const bool accepting = handled_edit_ == index;
    edited_index_.reset();
    handled_edit_.reset();
    hide_filter();
    if (!accepting) FireEvent(OnChange, this);
}

void TComboBox::user_edited() {
    edited_index_ = -1;
    update_filter();
    // Judged once the key has been handled: the handler may run an example for a good while.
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
    hide_filter();
    FireEvent(OnChange, this);
}

void TComboBox::pick(std::int32_t index) {
    hide_filter();
    edited_index_.reset();
    handled_edit_.reset();
    restore(index, Combo()->itemText(index));
    FireEvent(OnChange, this);
}

bool TComboBox::key_pressed(const QKeyEvent& key) {
    const bool filtering = FilterVisible();
    // Alt+Down opens the box's own list, as ever.
    const bool plain = !(key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ours alone: Qt would also pick an item the field merely matches in a case-insensitive way.
        enter_pressed();
        return true;
    case Qt::Key_Escape:
        if (!filtering) return false;
        hide_filter();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!filtering || !plain) return false;
        auto* filter = static_cast<Filter*>(filter_.data());
        const int rows = filter->Rows();
        if (rows == 0) return true;
        const int page = std::max(1, std::min(rows, static_cast<int>(drop_down_count_)) - 1);
        const int step = key.key() == Qt::Key_Up       ? -1
                         : key.key() == Qt::Key_Down   ? 1
                         : key.key() == Qt::Key_PageUp ? -page
                                                       : page;
        filter->SetCurrentRow(std::clamp(filter->CurrentRow() + step, 0, rows - 1));
        return true;
    }
    default: return false;
    }
}

void TComboBox::enter_pressed() {
    if (FilterVisible()) {
        const int row = static_cast<Filter*>(filter_.data())->CurrentRow();
        hide_filter();
        if (row >= 0 && row < static_cast<int>(filter_items_.size()))
            pick(filter_items_[static_cast<std::size_t>(row)]);
        return;
    }
    if (edited_index_) {
        const std::int32_t index = match_text(FromQString(Combo()->lineEdit()->text()));
        if (index < 0) return;
        if (handled_edit_ == index) {
            // Typing it has run it: Enter only makes it the selection.
            edited_index_.reset();
            handled_edit_.reset();
            restore(index, Combo()->itemText(index));
            return;
        }
        pick(index);
        return;
    }
    if (Combo()->currentIndex() >= 0) pick(Combo()->currentIndex());
}

void TComboBox::update_filter() {
    QComboBox* combo = Combo();
    const QString typed = combo->lineEdit()->text();
    if (typed.isEmpty()) {
        hide_filter();
        return;
    }
    if (!filter_) {
        filter_ = new Filter(combo->window());
        Filter* made = static_cast<Filter*>(filter_.data());
        QObject::connect(made->List(), &QListView::clicked, made, [this](const QModelIndex& clicked) {
            if (clicked.row() >= 0 && clicked.row() < static_cast<int>(filter_items_.size()))
                pick(filter_items_[static_cast<std::size_t>(clicked.row())]);
        });
        if (item_height_ > 0) made->List()->setItemDelegate(new ItemHeightDelegate(item_height_, made->List()));
        // The list calls back into this box: it goes with the box's widget.
        QObject::connect(combo, &QObject::destroyed, made, [made] { delete made; });
    }
    auto* filter = static_cast<Filter*>(filter_.data());
    filter_items_.clear();
    QStringList rows;
    const std::int32_t named = match_text(FromQString(typed));
    int highlight = -1;
    int first_prefix = -1;
    for (int i = 0; i < combo->count(); ++i) {
        QString name = combo->itemText(i);
        if (!name.contains(typed, Qt::CaseInsensitive)) continue;
        const int row = static_cast<int>(rows.size());
        if (i == named) highlight = row;
        if (first_prefix < 0 && name.startsWith(typed, Qt::CaseInsensitive)) first_prefix = row;
        rows.push_back(std::move(name));
        filter_items_.push_back(i);
    }
    const int matches = static_cast<int>(rows.size());
    if (highlight < 0) highlight = first_prefix >= 0 ? first_prefix : matches > 0 ? 0 : -1;
    filter->setFont(combo->font());
    filter->setPalette(combo->view()->palette());
    filter->SetRows(rows);
    filter->SetCurrentRow(highlight);
    filter->List()->setVisible(matches > 0);
    filter->Count()->setText(matches == 0   ? QStringLiteral("no match")
                             : matches == 1 ? QStringLiteral("1 match")
                                            : QStringLiteral("%1 matches").arg(matches));
    place_filter();
    filter->show();
    filter->raise();
}

void TComboBox::hide_filter() {
    if (filter_) filter_->hide();
}

void TComboBox::place_filter() {
    auto* filter = static_cast<Filter*>(filter_.data());
    QComboBox* combo = Combo();
    QWidget* window = combo->window();
    QListView* list = filter->List();
    const int rows = std::min(filter->Rows(), static_cast<int>(drop_down_count_));
    const int row_height = item_height_ > 0 ? item_height_ : list->fontMetrics().height() + 4;
    const int frame = 2 * list->frameWidth();
    const int count_height = filter->Count()->sizeHint().height();
    const int margins = 2 * filter->frameWidth() + 2;
    QPoint at = combo->mapTo(window, QPoint(0, combo->height()));
    // Within the window: a long list scrolls rather than running off its edge.
    const int room = std::max(count_height + margins, window->height() - at.y());
    const int height = std::min(room, (rows > 0 ? rows * row_height + frame : 0) + count_height + margins);
    const int width = std::min(window->width(), combo->width());
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - width)));
    filter->setGeometry(at.x(), at.y(), width, height);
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
