// Runs one command line through the interpreter while the application goes on: windows repaint
// and resize, timers fire. Returns when the command has ended or has been stopped.
#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "rtl/RunHelper.h"

class QEvent;
class QObject;

namespace rtl {
class CommandProcess;
}

namespace vcl {

struct LiveRunOptions {
    std::string last_search_dir;
    // When set, the command's standard error (the interpreter's, and so its programs') goes to a
    // pipe that is read all the while the run goes, so that no writer ever waits on it, and each
    // piece read is handed here as it comes. Unset, it goes to ours.
    std::function<void(std::string_view)> on_error_output;
    // The output limit in bytes; 0 for none. No file the command writes grows past it (a
    // file-size limit on the whole command: the write that would pass it fails, and its writer
    // gets SIGXFSZ); the error stream is handed on up to it, and passing it stops the run.
    std::uint64_t output_limit = 0;
    // A file the command writes by its redirection, looked at (never through a link) every 100 ms
    // while the run goes: once it has reached the limit the run is stopped, so that a writer that
    // goes on after the filter has been refused does not run on.
    std::string output_file;
    // What the command reads as its standard input in place of /dev/null (a file, or a pipe or
    // memory file holding a text); -1 for none. The caller keeps it and closes it.
    int standard_input = -1;
};

struct LiveRunResult {
    bool started = false;        // the interpreter could be started
    std::int32_t status = -1;    // its exit status once it ended (a pipeline's: the filter's)
    bool stopped = false;        // the run was stopped: Esc, closing a window, Stop(), one of the
                                 // signals below to us, or the output limit
    bool window_closed = false;  // a window was closed during the run; it is closed now
    // How the example ended, as the run helper in front of its word reported it; unknown without
    // a helper or when the helper was killed before it could tell.
    rtl::ExampleStatus example;
    // The output limit ended the run: the error stream or the output file passed it, or a process
    // of the command (the filter, the example) was ended by the file-size limit.
    bool output_limited = false;
    // SIGTERM, SIGHUP or SIGINT reached us during the run and stopped it; 0 when none did. Run
    // raises it again before it returns, with the handling we had before the run, so that with
    // the default handling the program ends (the run is over by then).
    int ending_signal = 0;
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
    LiveRunResult Run(const std::string& command, const std::string& last_search_dir = {});
    // The same with an error stream, an output limit and an output file to watch. The command also
    // gets the run helper's status and watchdog pipes (rtl::CommandOptions::helper_pipes). During
    // the run SIGTERM, SIGHUP and SIGINT (those we do not ignore) stop it as Esc does.
    LiveRunResult Run(const std::string& command, const LiveRunOptions& options);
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
    void wait_blocking();
    void hand_errors(std::string_view piece);
    void read_errors();
    void watch_output_file();
    void limit_passed();
    void interpreter_ended();
    void kill_timer_fired();
    void check_group();

    QPointer<QWidget> scrollable_;
    Session* session_ = nullptr;
    rtl::CommandProcess* process_ = nullptr;
};

}  // namespace vcl
