/*
 * The memo's editor view and its find bar are Qt widgets that hand the user's actions to the memo
 * through optional callbacks (OnCopy, OnEscape, OnDestroy, OnFind, OnEdited, OnClose). An unset
 * callback leaves the key to Qt or makes a click do nothing. A copy, whether by key or by a call,
 * goes through OnCopy when it is set, and its bytes reach the clipboard through toMimeData, which
 * turns every line end into LF. The find bar sends Enter, Shift+Enter and Esc in its field, and
 * clicks on its three buttons, to the same few callbacks.
 */
#include "internal/MemoWidgets.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>

namespace vcl {

MemoEditor::MemoEditor(QWidget* parent) : QsciScintilla(parent) {}

MemoEditor::~MemoEditor() {
    // OnDestroy runs while the QsciScintilla base is still whole, before its own destructor.
    if (OnDestroy) OnDestroy();
}

void MemoEditor::copy() {
    if (!OnCopy) {
        QsciScintilla::copy();
        return;
    }
    // An empty text from OnCopy leaves the clipboard as it was.
    const std::string text = OnCopy();
    // Through the same conversion as a drag, so that copied lines end as this host's do.
    if (!text.empty())
        QApplication::clipboard()->setMimeData(
            toMimeData(QByteArray(text.data(), static_cast<qsizetype>(text.size())), false));
}

// Goes straight to QWidget's focus chain, past QsciScintilla's own version of this method.
bool MemoEditor::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void MemoEditor::keyPressEvent(QKeyEvent* event) {
    // Esc is consumed only when OnEscape exists and returns true; otherwise the view handles it as
    // usual.
    if (event->key() == Qt::Key_Escape && OnEscape && OnEscape()) return;
    // The view's own key binding would copy the shown text, markers and all.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

QMimeData* MemoEditor::toMimeData(const QByteArray& text, bool rectangular) const {
    // CR LF, and a lone CR, each end a line in the view.
    QByteArray lines = text;
    // Order matters: CR LF must go first, so that "a\r\nb" becomes "a\nb" and not "a\n\nb".
    lines.replace("\r\n", "\n");
    lines.replace('\r', '\n');
    return QsciScintilla::toMimeData(lines, rectangular);
}

MemoFindBar::MemoFindBar(QWidget* parent) : QWidget(parent), field_(new QLineEdit(this)), status_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("Find:"), this);
    caption->setBuddy(field_);
    auto* previous = new QToolButton(this);
    previous->setArrowType(Qt::UpArrow);
    previous->setToolTip(QStringLiteral("Previous match (Shift+F3)"));
    auto* next = new QToolButton(this);
    next->setArrowType(Qt::DownArrow);
    next->setToolTip(QStringLiteral("Next match (F3)"));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u00D7"));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    layout->addWidget(caption);
    layout->addWidget(field_, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(status_);
    layout->addWidget(close);
    // Clicking a button leaves the keyboard focus in the search field.
    for (QToolButton* b : {previous, next, close}) b->setFocusPolicy(Qt::NoFocus);

    // The filter sees Return, Enter and Esc before the line edit does.
    field_->installEventFilter(this);
    // textEdited fires only for the user's typing, not for text set from code.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        if (OnEdited) OnEdited();
    });
    connect(previous, &QToolButton::clicked, this, [this] {
        if (OnFind) OnFind(false);
    });
    connect(next, &QToolButton::clicked, this, [this] {
        if (OnFind) OnFind(true);
    });
    connect(close, &QToolButton::clicked, this, [this] {
        if (OnClose) OnClose();
    });
}

void MemoFindBar::ShowNotFound(bool not_found) {
    status_->setText(not_found ? QStringLiteral("not found") : QString());
}

bool MemoFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter searches forward and Shift+Enter searches backward; the key is consumed even
            // when OnFind is unset.
            if (OnFind) OnFind(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (OnClose) OnClose();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vcl
