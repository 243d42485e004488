#include "vcl/LiveCommand.h"

#include "rtl/Command.h"
#include "vcl/Events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <vector>

namespace vcl {

namespace {
// How often the group is looked at once the interpreter has gone during a stop, until the kill.
constexpr int group_check_ms = 20;
// How often the output file is looked at.
constexpr int output_check_ms = 100;
// The most read from the error stream at a time, so that a flood leaves room for other events.
constexpr std::size_t error_chunk = 65536;
// What is left in the error stream when the command has ended is read up to this much: a process
// the command left behind may go on writing.
constexpr std::size_t error_drain_limit = 1 << 20;

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the running session's signal pipe, for the handler.
std::atomic<int> signal_pipe{-1};

void on_ending_signal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    const int fd = signal_pipe.load();
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // A full pipe already holds a signal to act on.
    }
    errno = saved;
}

// SIGTERM, SIGHUP and SIGINT, while it lives, go into a pipe that the event loop reads; those we
// ignore stay ignored. Afterwards they are handled as before.
class SignalCatch {
public:
    SignalCatch() {
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
        previous_pipe_ = signal_pipe.exchange(fds_[1]);
        struct sigaction catching {};
        catching.sa_handler = on_ending_signal;
        sigemptyset(&catching.sa_mask);
        catching.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
            ::sigaction(ending_signals[i], nullptr, &previous_[i]);
            caught_[i] = previous_[i].sa_handler != SIG_IGN;
            if (caught_[i]) ::sigaction(ending_signals[i], &catching, nullptr);
        }
    }
    ~SignalCatch() {
        if (fds_[0] < 0) return;
        for (std::size_t i = 0; i < std::size(ending_signals); ++i)
            if (caught_[i]) ::sigaction(ending_signals[i], &previous_[i], nullptr);
        signal_pipe.store(previous_pipe_);
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    SignalCatch(const SignalCatch&) = delete;
    SignalCatch& operator=(const SignalCatch&) = delete;

    int Descriptor() const { return fds_[0]; }
    // The first signal caught since the last call; 0 for none.
    int Take() const {
        unsigned char byte = 0;
        return ::read(fds_[0], &byte, 1) == 1 ? byte : 0;
    }

private:
    int fds_[2] = {-1, -1};
    int previous_pipe_ = -1;
    struct sigaction previous_[std::size(ending_signals)] = {};
    bool caught_[std::size(ending_signals)] = {};
};

bool reached_limit(const std::string& file, std::uint64_t limit) {
    struct stat st {};
    return !file.empty() && limit != 0 && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_size) >= limit;
}

// A filter or an example ended by the file-size limit.
bool ended_by_file_size(const LiveRunResult& result) {
    return result.status == 128 + SIGXFSZ ||
           (result.example.kind == rtl::ExampleStatus::Kind::signaled && result.example.signal == SIGXFSZ);
}

}  // namespace

struct TLiveCommand::Session {
    QEventLoop loop;
    QTimer kill_timer;
    QTimer group_timer;
    QTimer output_timer;
    bool stopping = false;
    bool killed = false;
    bool interpreter_gone = false;
    bool window_closed = false;
    bool limited = false;
    bool blocking = false;  // waited for without the event loop
    int ending_signal = 0;
    std::uint64_t error_bytes = 0;
    const LiveRunOptions* options = nullptr;
    QSocketNotifier* errors = nullptr;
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

LiveRunResult TLiveCommand::Run(const std::string& command, const std::string& last_search_dir) {
    LiveRunOptions options;
    options.last_search_dir = last_search_dir;
    return Run(command, options);
}

LiveRunResult TLiveCommand::Run(const std::string& command, const LiveRunOptions& options) {
    LiveRunResult result;
    if (Running()) return result;
    // Caught from before the start, so that none is missed between the start and the wait.
    std::optional<SignalCatch> caught_signals;
    if (QCoreApplication::instance() != nullptr) caught_signals.emplace();
    const auto take_signals = [&](Session* session) {
        int first = session != nullptr ? session->ending_signal : 0;
        while (caught_signals && caught_signals->Descriptor() >= 0)
            if (const int signal = caught_signals->Take(); signal == 0)
                break;
            else if (first == 0)
                first = signal;
        return first;
    };
    const auto end_by_signal = [&](int signal) {
        // Handled now as it would have been without the run: by default, the end of the program.
        caught_signals.reset();
        if (signal != 0) ::raise(signal);
    };

    rtl::CommandProcess process;
    rtl::CommandOptions setup;
    setup.last_search_dir = options.last_search_dir;
    setup.pipe_errors = static_cast<bool>(options.on_error_output);
    setup.helper_pipes = true;
    setup.file_size_limit = options.output_limit;
    setup.standard_input = options.standard_input;
    if (!process.Start(command, setup)) {
        result.ending_signal = take_signals(nullptr);
        end_by_signal(result.ending_signal);
        return result;
    }
    result.started = true;

    Session session;
    session.options = &options;
    session_ = &session;
    process_ = &process;
    session.blocking = !caught_signals || process.ExitDescriptor() < 0;
    if (session.blocking) {
        wait_blocking();
    } else {
        QSocketNotifier ended(static_cast<qintptr>(process.ExitDescriptor()), QSocketNotifier::Read);
        QObject::connect(&ended, &QSocketNotifier::activated, &session.loop, [&] {
            ended.setEnabled(false);
            interpreter_ended();
        });
        std::unique_ptr<QSocketNotifier> errors;
        if (process.ErrorDescriptor() >= 0) {
            errors = std::make_unique<QSocketNotifier>(static_cast<qintptr>(process.ErrorDescriptor()),
                                                       QSocketNotifier::Read);
            session.errors = errors.get();
            QObject::connect(errors.get(), &QSocketNotifier::activated, &session.loop, [this] { read_errors(); });
        }
        std::unique_ptr<QSocketNotifier> caught;
        if (caught_signals->Descriptor() >= 0) {
            caught = std::make_unique<QSocketNotifier>(static_cast<qintptr>(caught_signals->Descriptor()),
                                                       QSocketNotifier::Read);
            QObject::connect(caught.get(), &QSocketNotifier::activated, &session.loop, [&] {
                session.ending_signal = take_signals(&session);
                Stop();
            });
        }
        session.kill_timer.setSingleShot(true);
        QObject::connect(&session.kill_timer, &QTimer::timeout, &session.loop, [this] { kill_timer_fired(); });
        session.group_timer.setInterval(group_check_ms);
        QObject::connect(&session.group_timer, &QTimer::timeout, &session.loop, [this] { check_group(); });
        if (!options.output_file.empty() && options.output_limit != 0) {
            session.output_timer.setInterval(output_check_ms);
            QObject::connect(&session.output_timer, &QTimer::timeout, &session.loop, [this] { watch_output_file(); });
            session.output_timer.start();
        }

        InputGate gate(*this);
        QCoreApplication::instance()->installEventFilter(&gate);
        session.loop.exec();
        QCoreApplication::instance()->removeEventFilter(&gate);
        session.errors = nullptr;
    }
    // The rest of the error stream: what the command wrote before it ended is in the pipe now.
    for (std::size_t drained = 0; drained < error_drain_limit && process.ErrorDescriptor() >= 0;) {
        const std::string piece = process.ReadErrors(error_chunk);
        if (piece.empty()) break;
        drained += piece.size();
        hand_errors(piece);
    }

    result.status = process.ExitStatus();
    result.example = process.ExampleEnd();
    result.stopped = session.stopping;
    result.window_closed = session.window_closed;
    result.output_limited = session.limited || ended_by_file_size(result);
    // One that came as the run ended still counts.
    result.ending_signal = take_signals(&session);
    session_ = nullptr;
    process_ = nullptr;
    if (result.ending_signal != 0) {
        end_by_signal(result.ending_signal);
        return result;
    }
    for (const QPointer<QWidget>& window : session.windows_to_close)
        if (window) window->close();
    return result;
}

void TLiveCommand::wait_blocking() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point kill_at{};
    const auto stop = [&] {
        if (session_->stopping) return;
        session_->stopping = true;
        process_->SignalGroup(SIGTERM);
        kill_at = Clock::now() + std::chrono::milliseconds(kill_delay_ms);
    };
    while (!process_->Finished()) {
        // An error stream at its end would be ready for ever.
        const int errors = process_->ErrorsEnded() ? -1 : process_->ErrorDescriptor();
        pollfd ready[2] = {{process_->ExitDescriptor(), POLLIN, 0}, {errors, POLLIN, 0}};
        ::poll(ready, 2, output_check_ms);
        if (ready[1].revents != 0) read_errors();
        if (reached_limit(session_->options->output_file, session_->options->output_limit)) limit_passed();
        if (session_->limited) stop();
        if (session_->stopping && !session_->killed && Clock::now() >= kill_at) {
            session_->killed = true;
            process_->SignalGroup(SIGKILL);
        }
    }
}

void TLiveCommand::hand_errors(std::string_view piece) {
    Session& session = *session_;
    const std::uint64_t limit = session.options->output_limit;
    std::string_view handed = piece;
    if (limit != 0) {
        const std::uint64_t room = session.error_bytes >= limit ? 0 : limit - session.error_bytes;
        if (handed.size() > room) handed = handed.substr(0, static_cast<std::size_t>(room));
    }
    session.error_bytes += piece.size();
    // The caller's handler, and so guarded as every event handler is.
    if (!handed.empty() && session.options->on_error_output) Guarded([&] { session.options->on_error_output(handed); });
    if (limit != 0 && session.error_bytes > limit) limit_passed();
}

void TLiveCommand::read_errors() {
    const std::string piece = process_->ReadErrors(error_chunk);
    // Every writer has closed it: nothing more will come.
    if (process_->ErrorsEnded() && session_->errors != nullptr) session_->errors->setEnabled(false);
    if (!piece.empty()) hand_errors(piece);
}

void TLiveCommand::watch_output_file() {
    if (reached_limit(session_->options->output_file, session_->options->output_limit)) limit_passed();
}

void TLiveCommand::limit_passed() {
    if (session_->limited) return;
    session_->limited = true;
    session_->output_timer.stop();
    // Waiting without the event loop, the wait itself stops the run.
    if (!session_->blocking && !session_->interpreter_gone) Stop();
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
