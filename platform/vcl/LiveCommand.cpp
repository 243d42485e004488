#include "vcl/LiveCommand.h"

#include "rtl/Command.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <vector>

namespace vcl {

namespace {
// How often the group is looked at once the interpreter has gone during a stop, until the kill.
constexpr int group_check_ms = 20;
}  // namespace

struct TLiveCommand::Session {
    QEventLoop loop;
    QTimer kill_timer;
    QTimer group_timer;
    bool stopping = false;
    bool killed = false;
    bool interpreter_gone = false;
    bool window_closed = false;
    std::vector<QPointer<QWidget>> windows_to_close;
};

// Sees every event of the application while a run goes.
class TLiveCommand::InputGate : public QObject {
public:
    explicit InputGate(TLiveCommand& run) : run_(run) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override { return !run_.lets_through(receiver, event); }

private:
    TLiveCommand& run_;
};

bool TLiveCommand::lets_through(QObject* receiver, QEvent* event) {
    // A window system window hands its input on to its widgets, which are filtered here.
    if (!receiver->isWidgetType()) return true;
    auto* widget = static_cast<QWidget*>(receiver);
    switch (event->type()) {
    case QEvent::Close:
        if (!widget->isWindow()) return true;
        // The window closes once the run is over; closing never waits on an example.
        event->ignore();
        session_->window_closed = true;
        session_->windows_to_close.emplace_back(widget);
        Stop();
        return false;
    case QEvent::ShortcutOverride:
        // Accepted here, so that no shortcut fires; the key press that follows is dropped.
        event->accept();
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Stop();
        return false;
    case QEvent::Wheel: return scrollable_ && (scrollable_ == widget || scrollable_->isAncestorOf(widget));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // The scroll bars of the scrollable widget, and nothing else.
        return qobject_cast<QScrollBar*>(widget) != nullptr && scrollable_ && scrollable_->isAncestorOf(widget);
    default: return !event->isInputEvent();
    }
}

LiveRunResult TLiveCommand::Run(const std::string& command, const std::string& last_search_dir, int standard_input) {
    LiveRunResult result;
    if (Running()) return result;
    rtl::CommandProcess process;
    if (!process.Start(command, last_search_dir, standard_input)) return result;
    result.started = true;
    if (QCoreApplication::instance() == nullptr || process.ExitDescriptor() < 0) {
        result.status = process.Wait();
        return result;
    }

    Session session;
    session_ = &session;
    process_ = &process;
    QSocketNotifier ended(static_cast<qintptr>(process.ExitDescriptor()), QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, &session.loop, [&] {
        ended.setEnabled(false);
        interpreter_ended();
    });
    session.kill_timer.setSingleShot(true);
    QObject::connect(&session.kill_timer, &QTimer::timeout, &session.loop, [this] { kill_timer_fired(); });
    session.group_timer.setInterval(group_check_ms);
    QObject::connect(&session.group_timer, &QTimer::timeout, &session.loop, [this] { check_group(); });

    InputGate gate(*this);
    QCoreApplication::instance()->installEventFilter(&gate);
    session.loop.exec();
    QCoreApplication::instance()->removeEventFilter(&gate);

    result.status = process.ExitStatus();
    result.stopped = session.stopping;
    result.window_closed = session.window_closed;
    session_ = nullptr;
    process_ = nullptr;
    for (const QPointer<QWidget>& window : session.windows_to_close)
        if (window) window->close();
    return result;
}

void TLiveCommand::Stop() {
    if (session_ == nullptr || session_->stopping) return;
    session_->stopping = true;
    process_->SignalGroup(SIGTERM);
    session_->kill_timer.start(kill_delay_ms);
}

void TLiveCommand::interpreter_ended() {
    process_->Finished();
    session_->interpreter_gone = true;
    if (!session_->stopping) {
        session_->loop.quit();
        return;
    }
    // Stopped: what the interpreter started may still be ending, or may be ignoring SIGTERM.
    session_->group_timer.start();
    check_group();
}

void TLiveCommand::kill_timer_fired() {
    if (!session_->killed) {
        session_->killed = true;
        process_->SignalGroup(SIGKILL);
        // The killed processes end at once; a group that outlives this second more is made of
        // processes that nobody collects, and the run ends without them.
        session_->kill_timer.start(kill_delay_ms);
        session_->group_timer.start();
        return;
    }
    if (session_->interpreter_gone) session_->loop.quit();
}

void TLiveCommand::check_group() {
    if (!session_->interpreter_gone || process_->GroupAlive()) return;
    session_->group_timer.stop();
    session_->kill_timer.stop();
    session_->loop.quit();
}

}  // namespace vcl
