/*
 * Implements a single-line text field that keeps its text and selection in a QLineEdit when
 * widgets exist, and in its own fields otherwise; every accessor branches on LineEdit(). Positions
 * are byte offsets into the std::string, converted to and from Qt indices with ByteIndex and
 * QtIndex. Text passes through shown_'s Show and Read on its way to and from the widget. OnChange
 * fires on changes in both modes.
 */
#include "vcl/Edit.h"

#include "vcl/QtText.h"

#include <QLineEdit>

#include <algorithm>

namespace vcl {

// The widget is created only when a QApplication exists.
TEdit::TEdit(TComponent* owner) : TWinControl(owner, WidgetsAvailable() ? new QLineEdit : nullptr) {
    if (QLineEdit* edit = LineEdit()) {
        // textChanged fires for user edits and for setText alike, so OnChange follows both.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString&) { FireEvent(OnChange, this); });
    }
}

QLineEdit* TEdit::LineEdit() const { return static_cast<QLineEdit*>(Widget()); }

std::string TEdit::Text() const { return LineEdit() ? shown_.Read(LineEdit()->text()) : text_; }

void TEdit::SetText(const std::string& text) {
    if (QLineEdit* edit = LineEdit()) {
        // In widget mode OnChange comes from the textChanged signal.
        edit->setText(shown_.Show(text));
        return;
    }
    const bool changed = text != text_;
    text_ = text;
    // Without a widget, the cursor is clamped to the new length, the selection is collapsed, and
    // OnChange fires only when the text really differs.
    sel_start_ = std::min<std::int32_t>(sel_start_, static_cast<std::int32_t>(text_.size()));
    sel_length_ = 0;
    if (changed) FireEvent(OnChange, this);
}

std::int32_t TEdit::SelStart() const {
    if (QLineEdit* edit = LineEdit()) {
        // With no selection, the cursor position counts as the start.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        return static_cast<std::int32_t>(ByteIndex(Text(), start));
    }
    return sel_start_;
}

void TEdit::SetSelStart(std::int32_t start) {
    const std::string text = Text();
    // Clamped to the text, so start 50 in a 10-byte text gives 10.
    const auto bytes =
        static_cast<std::size_t>(std::clamp<std::int32_t>(start, 0, static_cast<std::int32_t>(text.size())));
    if (QLineEdit* edit = LineEdit()) {
        edit->deselect();
        edit->setCursorPosition(QtIndex(text, bytes));
        return;
    }
    sel_start_ = static_cast<std::int32_t>(bytes);
    sel_length_ = 0;
}

std::int32_t TEdit::SelLength() const {
    if (QLineEdit* edit = LineEdit()) {
        if (!edit->hasSelectedText()) return 0;
        const std::string text = Text();
        const int start = edit->selectionStart();
        // The end is found in Qt units, and both ends are then converted to bytes.
        const int end = start + static_cast<int>(edit->selectedText().size());
        return static_cast<std::int32_t>(ByteIndex(text, end) - ByteIndex(text, start));
    }
    return sel_length_;
}

void TEdit::SetSelLength(std::int32_t length) {
    const std::string text = Text();
    const std::int32_t start = SelStart();
    // A negative length counts as 0, and the end cannot pass the text: size 10, start 8 and length
    // 5 give end 10 and length 2.
    const std::int32_t end = std::clamp<std::int32_t>(start + std::max<std::int32_t>(length, 0), start,
                                                      static_cast<std::int32_t>(text.size()));
    if (QLineEdit* edit = LineEdit()) {
        const int from = QtIndex(text, static_cast<std::size_t>(start));
        const int to = QtIndex(text, static_cast<std::size_t>(end));
        edit->setSelection(from, to - from);
        return;
    }
    sel_length_ = end - start;
}

bool TEdit::ReadOnly() const { return read_only_; }

void TEdit::SetReadOnly(bool read_only) {
    read_only_ = read_only;
    if (QLineEdit* edit = LineEdit()) edit->setReadOnly(read_only);
}

// A line edit paints its field with the Base role, not Window.
void TEdit::ApplyColor() { PaintColorAs(QPalette::Base); }

}  // namespace vcl
