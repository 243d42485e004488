// The memo's widgets: the Scintilla text view and the find bar under it.
#pragma once
#include <Qsci/qsciscintilla.h>

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace vcl {

// The text view. Tab moves the focus on, as in every other control of a dialog-like window;
// Esc first closes the find bar. Copying is the memo's: a line cut short is copied whole.
class MemoEditor : public QsciScintilla {
public:
    explicit MemoEditor(QWidget* parent);
    ~MemoEditor() override;
    std::function<bool()> OnEscape;  // true when it used the key
    // The bytes a copy of the selection takes (none: nothing is copied).
    std::function<std::string()> OnCopy;
    // Runs while the view is still whole, before it goes.
    std::function<void()> OnDestroy;

    void copy() override;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Copied and dragged text ends its lines as this host does (LF); the view keeps the bytes.
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
};

// A text field and its buttons: Enter finds the next match, Shift+Enter the
// previous one, Esc closes the bar.
class MemoFindBar : public QWidget {
public:
    explicit MemoFindBar(QWidget* parent);
    QLineEdit* Field() const { return field_; }
    void ShowNotFound(bool not_found);

    std::function<void(bool forward)> OnFind;
    std::function<void()> OnEdited;
    std::function<void()> OnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field_;
    QLabel* status_;
};

}  // namespace vcl
