#include "vcl/Memo.h"

#include "rtl/Exception.h"
#include "rtl/FileHandle.h"
#include "vcl/QtText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

namespace vcl {

namespace {

[[noreturn]] void index_error(std::int32_t index) {
    throw rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// ---- lines ----

std::int32_t TMemoLines::Count() const {
    const QTextDocument* document = memo_.TextEdit()->document();
    const int blocks = document->blockCount();
    // The text after the last line break is a line only when it is not empty.
    return document->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string TMemoLines::Strings(std::int32_t index) const {
    if (index < 0 || index >= Count()) index_error(index);
    return FromQString(memo_.TextEdit()->document()->findBlockByNumber(index).text());
}

void TMemoLines::PutString(std::int32_t index, const std::string& text) {
    if (index < 0 || index >= Count()) index_error(index);
    QTextCursor cursor(memo_.TextEdit()->document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(ToQString(text));
}

std::int32_t TMemoLines::Add(const std::string& text) {
    const std::int32_t index = Count();
    QTextDocument* document = memo_.TextEdit()->document();
    QTextCursor cursor(document->lastBlock());
    if (document->lastBlock().length() <= 1) {
        cursor.insertText(ToQString(text + '\n'));
    } else {
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(ToQString('\n' + text + '\n'));
    }
    return index;
}

void TMemoLines::Clear() { memo_.TextEdit()->clear(); }

void TMemoLines::LoadFromFile(const std::string& name) { memo_.show_text(rtl::LoadFile(name)); }

// ---- memo ----

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new QPlainTextEdit), lines_(*this) {
    QPlainTextEdit* edit = TextEdit();
    // The Tab key moves the focus, as in every other control of a dialog-like window.
    edit->setTabChangesFocus(true);
    // A browser of program output needs no undo, and a 100 MiB history would be costly.
    edit->document()->setUndoRedoEnabled(false);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    SetScrollBars(ssNone);
    SetWordWrap(true);
}

QPlainTextEdit* TMemo::TextEdit() const { return static_cast<QPlainTextEdit*>(Widget()); }

std::string TMemo::Text() const {
    QString raw = TextEdit()->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const std::string bytes = FromQString(raw);
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        if (c == '\n') text.push_back('\r');
        text.push_back(c);
    }
    return text;
}

void TMemo::SetText(const std::string& text) { show_text(text); }

void TMemo::show_text(const std::string& bytes) {
    // As ToQString decides, with one pass over the bytes in the usual case: Qt marks every
    // malformed sequence with U+FFFD, and only then is a closer look needed.
    const auto size = static_cast<qsizetype>(bytes.size());
    QString text = QString::fromUtf8(bytes.data(), size);
    if (text.contains(QChar::ReplacementCharacter) && !IsValidUtf8(bytes))
        text = QString::fromLatin1(bytes.data(), size);
    // The document takes CR LF, a lone LF and a lone CR alike as the end of a line.
    TextEdit()->setPlainText(text);
}

void TMemo::SetReadOnly(bool read_only) {
    read_only_ = read_only;
    QPlainTextEdit* edit = TextEdit();
    edit->setReadOnly(read_only);
    // Read-only text can still be selected and walked with the keyboard.
    if (read_only) edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    scroll_bars_ = style;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    TextEdit()->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    TextEdit()->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool wrap) {
    word_wrap_ = wrap;
    TextEdit()->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

}  // namespace vcl
