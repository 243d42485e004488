// The memo's find bar: Ctrl+F, F3 and Shift+F3 anywhere in the window, a case-insensitive search
// that wraps around at the ends.
#include "vcl/Memo.h"

#include "internal/MemoWidgets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QShortcut>

namespace vcl {

void TMemo::set_up_find() {
    auto shortcut = [this](const QKeySequence& keys, auto&& action) {
        auto* s = new QShortcut(keys, Widget());
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, Widget(), action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ShowFindBar(); });
    shortcut(QKeySequence(Qt::Key_F3), [this] {
        if (find_bar()->Field()->text().isEmpty()) return ShowFindBar();
        FindNext(true);
    });
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        if (find_bar()->Field()->text().isEmpty()) return ShowFindBar();
        FindNext(false);
    });
}

MemoFindBar* TMemo::find_bar() const {
    if (find_bar_) return find_bar_;
    auto* bar = new MemoFindBar(Widget());
    bar->hide();
    // Under the text, above the error strip.
    static_cast<QBoxLayout*>(Widget()->layout())->insertWidget(1, bar);
    auto* self = const_cast<TMemo*>(this);
    bar->OnFind = [self](bool forward) { self->FindNext(forward); };
    // While typing, the match grows in place: search from the start of the current one.
    bar->OnEdited = [self] {
        self->find_from(self->editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART), true);
    };
    bar->OnClose = [self] { self->HideFindBar(); };
    find_bar_ = bar;
    return bar;
}

void TMemo::ShowFindBar() {
    find_bar()->show();
    Widget()->layout()->activate();
    find_bar_->Field()->setFocus(Qt::ShortcutFocusReason);
    find_bar_->Field()->selectAll();
}

void TMemo::HideFindBar() {
    if (!find_bar_) return;
    const bool had_focus = find_bar_->isAncestorOf(QApplication::focusWidget());
    find_bar_->hide();
    Widget()->layout()->activate();
    find_bar_->ShowNotFound(false);
    if (had_focus) editor_->setFocus(Qt::OtherFocusReason);
}

bool TMemo::FindBarVisible() const { return find_bar_ && !find_bar_->isHidden(); }

bool TMemo::FindNext(bool forward) {
    const auto from =
        editor_->SendScintilla(forward ? QsciScintilla::SCI_GETSELECTIONEND : QsciScintilla::SCI_GETSELECTIONSTART);
    return find_from(from, forward);
}

bool TMemo::find_from(long from, bool forward) {
    const QByteArray what = find_bar()->Field()->text().toUtf8();
    if (what.isEmpty()) {
        find_bar_->ShowNotFound(false);
        return false;
    }
    const long length = editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    editor_->SendScintilla(QsciScintilla::SCI_SETSEARCHFLAGS, 0UL);  // no flags: any case
    auto search = [&](long start, long end) {
        // A target that runs from a later position to an earlier one is searched backwards.
        editor_->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
        return editor_->SendScintilla(QsciScintilla::SCI_SEARCHINTARGET, static_cast<uintptr_t>(what.size()),
                                      what.constData());
    };
    long at = forward ? search(from, length) : search(from, 0);
    if (at < 0) at = forward ? search(0, length) : search(length, 0);
    find_bar_->ShowNotFound(at < 0);
    if (at < 0) return false;
    const long end = editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND);
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(at), end);
    return true;
}

}  // namespace vcl
