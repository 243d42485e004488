/*
 * Maps forms onto top-level Qt windows and tracks the screen's cursor and size. A TForm stores its
 * bounds as the outer frame and keeps its client size apart; margins, the gap between frame and
 * client geometry, converts between the two. SetBounds pushes the stored values to the window.
 * FrameWatcher feeds moves, resizes and closes made by the window system back through
 * frame_changed and closed. Without widgets, a form keeps only its stored values.
 */
#include "vcl/Forms.h"

#include "vcl/QtText.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace vcl {

TScreen Screen;

// Keeps the form's frame and client size in step when the window system moves, resizes or
// closes the window.
class TForm::FrameWatcher : public QObject {
public:
    explicit FrameWatcher(TForm& form) : form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_.Widget()) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Move: form_.frame_changed(); break;
            case QEvent::Close: form_.closed(); break;
            default: break;
            }
        }
        // Returning false leaves every event to the window's own handling.
        return false;
    }

private:
    TForm& form_;
};

TForm::TForm(TComponent* owner) : TWinControl(owner, WidgetsAvailable() ? new QWidget(nullptr, Qt::Window) : nullptr) {
    // A form starts hidden until SetVisible shows it.
    StoreVisible(false);
    if (QWidget* w = Widget()) {
        frame_watcher_ = std::make_unique<FrameWatcher>(*this);
        w->installEventFilter(frame_watcher_.get());
    }
    ApplyFont();
    SetColor(clBtnFace);
}

TForm::~TForm() {
    if (QWidget* w = Widget()) {
        // The filter goes first, so that no event arriving during teardown reaches frame_changed
        // or closed on a form being destroyed.
        w->removeEventFilter(frame_watcher_.get());
        // Hiding moves the focus, and Qt answers some focus changes with signals (a combo box
        // picks what its field names): a form going away fires no handlers of its controls.
        for (QObject* child : w->findChildren<QObject*>()) child->blockSignals(true);
        w->hide();
    }
}

std::string TForm::Caption() const { return Widget() ? caption_.Read(Widget()->windowTitle()) : caption_.Bytes(); }

void TForm::SetCaption(const std::string& caption) {
    const QString shown = caption_.Show(caption);
    if (Widget()) Widget()->setWindowTitle(shown);
}

// All sides are zero while the window is hidden or frameless. Example: a frame from (100,80) to
// (909,688) around a client from (104,110) to (905,684) gives left 4, top 30, right 4 and bottom
// 4.
TForm::Margins TForm::margins() const {
    Margins m;
    const QWidget* w = Widget();
    if (w && w->isVisible()) {
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        if (frame != client) {
            m.left = client.left() - frame.left();
            m.top = client.top() - frame.top();
            m.right = frame.right() - client.right();
            m.bottom = frame.bottom() - client.bottom();
        }
    }
    return m;
}

void TForm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    const Margins m = margins();
    StoreBounds(left, top, width, height);
    // Width and height are the frame's, and the client gets what the margins leave, never below
    // zero. Example: 810×640 with margins 4, 30, 4, 4 gives a client of 802×606.
    client_width_ = std::max(0, Width() - m.left - m.right);
    client_height_ = std::max(0, Height() - m.top - m.bottom);
    if (QWidget* w = Widget()) {
        // adjusting_ keeps frame_changed from handling the move and resize made here.
        adjusting_ = true;
        w->move(left, top);  // a window's position is that of its frame
        w->resize(client_width_, client_height_);
        adjusting_ = false;
    }
    Realign();
    BoundsChanged();
}

std::int32_t TForm::ClientWidth() const { return client_width_; }
std::int32_t TForm::ClientHeight() const { return client_height_; }

void TForm::SetClientWidth(std::int32_t width) {
    const Margins m = margins();
    // A hidden window has zero margins, so there the frame width equals the client width.
    SetBounds(Left(), Top(), width + m.left + m.right, Height());
}

void TForm::SetClientHeight(std::int32_t height) {
    const Margins m = margins();
    SetBounds(Left(), Top(), Width(), height + m.top + m.bottom);
}

void TForm::frame_changed() {
    QWidget* w = Widget();
    if (!w || adjusting_) return;
    const Margins m = margins();
    const QPoint at = w->pos();
    const bool resized = w->width() != client_width_ || w->height() != client_height_;
    client_width_ = w->width();
    client_height_ = w->height();
    // A window's pos is its frame's, so the stored bounds are the new client size plus the
    // margins.
    StoreBounds(at.x(), at.y(), client_width_ + m.left + m.right, client_height_ + m.top + m.bottom);
    // A move alone updates the stored position without realigning or reporting.
    if (resized) {
        Realign();
        BoundsChanged();
    }
}

void TForm::SetVisible(bool visible) {
    StoreVisible(visible);
    if (QWidget* w = Widget()) {
        w->setVisible(visible);
        if (visible) {
            if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
            w->activateWindow();
            focus_first_control();
        }
    }
}

void TForm::focus_first_control() {
    // Qt's focus chain is a ring; where it starts on showing is the first control in tab order.
    if (Widget() && Widget()->focusWidget()) return;
    // Only direct controls are searched; if the one at tab order 0 is hidden or disabled, nothing
    // gets the focus.
    for (std::int32_t i = 0; i < ControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(Controls(i));
        if (control && control->TabOrder() == 0) {
            if (control->Visible() && control->Enabled()) control->SetFocus();
            return;
        }
    }
}

void TForm::Close() {
    if (QWidget* w = Widget())
        w->close();  // the Close event comes back through the watcher
    else
        closed();
}

namespace {
FormClosedHandler form_closed_handler = nullptr;
}  // namespace

FormClosedHandler SetFormClosedHandler(FormClosedHandler handler) {
    // Returns the handler it replaces, so that a caller can restore it.
    return std::exchange(form_closed_handler, handler);
}

// OnClose runs first, then the form counts as hidden, then the global handler sees it.
void TForm::closed() {
    FireEvent(OnClose, this);
    StoreVisible(false);
    if (form_closed_handler) form_closed_handler(*this);
}

void TForm::DoCreate() { FireEvent(OnCreate, this); }

// ---- TScreen ----

namespace {

Qt::CursorShape cursor_shape(TCursor cursor) {
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    // Any other cursor, crDefault among them, maps to the arrow.
    default: return Qt::ArrowCursor;
    }
}

// False under a plain QCoreApplication or with no application object at all.
bool have_gui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

void TScreen::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (!have_gui()) {
        overriding_ = false;
        return;
    }
    // Qt's override cursors stack; overriding_ keeps this screen to one entry, which is changed in
    // place rather than pushed again and is popped once.
    if (cursor == crDefault) {
        if (overriding_) QGuiApplication::restoreOverrideCursor();
        overriding_ = false;
    } else if (overriding_) {
        QGuiApplication::changeOverrideCursor(QCursor(cursor_shape(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(cursor_shape(cursor)));
        overriding_ = true;
    }
}

std::int32_t TScreen::Width() const {
    const QScreen* s = have_gui() ? QGuiApplication::primaryScreen() : nullptr;
    // Zero without a GUI or a primary screen.
    return s ? s->geometry().width() : 0;
}

std::int32_t TScreen::Height() const {
    const QScreen* s = have_gui() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().height() : 0;
}

}  // namespace vcl
