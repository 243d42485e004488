// Runs one command line through the interpreter while the application goes on: windows repaint
// and resize, timers fire. Returns when the command has ended or has been stopped.
#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

class QEvent;
class QObject;

namespace rtl {
class CommandProcess;
}

namespace vcl {

struct LiveRunResult {
    bool started = false;        // the interpreter could be started
    std::int32_t status = -1;    // its exit status once it ended
    bool stopped = false;        // Esc, closing a window or Stop() ended the run
    bool window_closed = false;  // a window was closed during the run; it is closed now
};

// While a run goes, every input is dropped (never replayed after it) except: Esc, wherever the
// focus is, which stops the run; closing a window, which stops the run and then closes that
// window; and the mouse wheel and scroll bars inside `scrollable`. Without a run nothing is
// filtered, so Esc reaches the widgets as usual.
class TLiveCommand {
public:
    explicit TLiveCommand(QWidget* scrollable = nullptr) : scrollable_(scrollable) {}

    // Starts `command` in a process group of its own (see rtl::CommandProcess) and waits for its
    // interpreter to end, handling events meanwhile. Without a QApplication it simply blocks.
    // `standard_input` as for rtl::CommandProcess::Start.
    LiveRunResult Run(const std::string& command, const std::string& last_search_dir = {}, int standard_input = -1);
    // Ends the run's whole process group: SIGTERM now, SIGKILL one second later to whatever is
    // left of it. The run ends once the interpreter has gone and the group is empty or killed.
    void Stop();
    bool Running() const { return process_ != nullptr; }

    // The grace time between SIGTERM and SIGKILL.
    static constexpr int kill_delay_ms = 1000;

private:
    struct Session;
    class InputGate;
    friend class InputGate;
    bool lets_through(QObject* receiver, QEvent* event);
    void interpreter_ended();
    void kill_timer_fired();
    void check_group();

    QPointer<QWidget> scrollable_;
    Session* session_ = nullptr;
    rtl::CommandProcess* process_ = nullptr;
};

}  // namespace vcl
