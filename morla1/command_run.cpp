// --run NAME [ARG...]: one listed example run from a terminal, exactly as a pick runs it, with the
// capture file followed onto standard output.
#include "morla1/CommandLine.h"

#include "morla1/Form1.h"
#include "rtl/Command.h"
#include "rtl/FileHandle.h"
#include "rtl/FileName.h"
#include "rtl/FileReader.h"
#include "rtl/FileStamp.h"
#include "rtl/Program.h"
#include "rtl/RunHelper.h"
#include "rtl/StringList.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// How often the capture file is looked at while the run goes.
constexpr int follow_ms = 20;
// The grace time between SIGTERM and SIGKILL when the run is stopped, as in the window.
constexpr auto kill_delay = std::chrono::seconds(1);
// The most read from the error stream or the capture file at a time.
constexpr std::size_t chunk = 65536;
// What is left in the error stream once the run is over is read up to this much.
constexpr std::uint64_t error_drain_limit = 1 << 20;

// The filter's exit status when it copied everything.
constexpr int filter_succeeded = 0;

bool listed(const std::string& name) {
    rtl::TStringList names;
    example_names(names);
    for (std::int32_t i = 0; i < names.Count(); ++i)
        if (names.Strings(i) == name) return true;
    return false;
}

// The run's capture file copied to a descriptor as it grows, once it is this run's own (created
// or emptied since `before`), opened as the window opens it: never through a link.
class CaptureCopy {
public:
    CaptureCopy(rtl::FileStamp before, int out) : before_(before), out_(out) {}

    // Copies what the file gained since the last look; false when writing failed (errno says
    // why).
    bool Follow() {
        if (!reader_ && !open()) return true;
        const rtl::FileReader::Status now = reader_->Now();
        // Replaced or cut short by someone else: what follows is not this run's output.
        if (now.device != device_ || now.inode != inode_ || now.size < copied_) return true;
        while (copied_ < now.size) {
            buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(chunk, now.size - copied_)));
            const std::size_t got = reader_->ReadAt(copied_, buffer_.data(), buffer_.size());
            if (got == 0) break;
            if (!rtl::WriteAll(out_, std::string_view(buffer_.data(), got))) return false;
            copied_ += got;
        }
        return true;
    }

private:
    bool open() {
        const rtl::FileStamp now = rtl::StampFile(output_file);
        if (!rtl::WrittenBetween(before_, now)) return false;
        try {
            std::optional<rtl::FileReader> opened = rtl::FileReader::TryOpen(output_file, rtl::FinalLink::Refuse);
            if (!opened) return false;
            reader_.emplace(std::move(*opened));
        } catch (const std::exception&) {
            return false;  // the next look tries again
        }
        const rtl::FileReader::Status opened = reader_->Now();
        // Swapped between the look and the opening: the next look tries again.
        if (opened.device != now.device || opened.inode != now.inode) {
            reader_.reset();
            return false;
        }
        device_ = opened.device;
        inode_ = opened.inode;
        return true;
    }

    rtl::FileStamp before_;
    int out_;
    std::optional<rtl::FileReader> reader_;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::uint64_t copied_ = 0;
    std::string buffer_;
};

// While it lives, the terminal's Ctrl+C and Ctrl+\ (which reach the whole foreground group) end
// the example but not us, so that we report how it ended; a reader that went away is an error of
// a write, not our end.
class WaitingSignals {
public:
    WaitingSignals() {
        struct sigaction ignoring {};
        ignoring.sa_handler = SIG_IGN;
        sigemptyset(&ignoring.sa_mask);
        for (std::size_t i = 0; i < std::size(signals_); ++i) ::sigaction(signals_[i], &ignoring, &previous_[i]);
    }
    ~WaitingSignals() {
        for (std::size_t i = 0; i < std::size(signals_); ++i) ::sigaction(signals_[i], &previous_[i], nullptr);
    }
    WaitingSignals(const WaitingSignals&) = delete;
    WaitingSignals& operator=(const WaitingSignals&) = delete;

private:
    static constexpr int signals_[] = {SIGINT, SIGQUIT, SIGPIPE};
    struct sigaction previous_[std::size(signals_)] = {};
};

// The exit status for how the example ended, as a shell gives it.
int example_status(const rtl::ExampleStatus& example) {
    using Kind = rtl::ExampleStatus::Kind;
    switch (example.kind) {
    case Kind::exited: return example.code;
    case Kind::signaled: return 128 + example.signal;
    // As a shell says of a program it could not start.
    case Kind::not_started: return example.code == ENOENT ? 127 : 126;
    case Kind::unknown: break;
    }
    return 0;
}

}  // namespace

int RunListedExample(const CommandLine& line, std::FILE* out, std::FILE* err) {
    const std::string folder = rtl::ExtractFilePath(rtl::ProgramFileName());
    change_directory(folder.c_str());
    if (!listed(line.run_name)) {
        std::fprintf(err, "Tamarel: %s: no such example (--list shows them)\n", line.run_name.c_str());
        return 2;
    }
    std::fflush(out);
    std::fflush(err);
    const int out_fd = ::fileno(out), err_fd = ::fileno(err);
    const std::uint64_t limit = rtl::OutputLimitFromEnvironment();
    const WaitingSignals waiting;

    rtl::CommandOptions options;
    options.last_search_dir = folder;
    options.pipe_errors = true;
    options.helper_pipes = true;
    options.file_size_limit = limit;
    // Our own standard input, as any command a shell runs gets it.
    options.standard_input = ::fcntl(0, F_GETFD) != -1 ? 0 : -1;
    options.own_group = false;
    const rtl::FileStamp before = rtl::StampFile(output_file);
    CaptureCopy capture(before, out_fd);
    rtl::CommandProcess process;
    if (!process.Start(example_command(line.run_name, line.run_arguments, folder), options)) {
        std::fprintf(err, "Tamarel: cannot start the command interpreter %s\n", rtl::CommandInterpreter().c_str());
        return 125;
    }

    using Clock = std::chrono::steady_clock;
    std::uint64_t error_bytes = 0;
    bool limited = false, stopping = false, killed = false;
    int write_error = 0;
    Clock::time_point kill_at{};
    const auto stop = [&] {
        if (stopping) return;
        stopping = true;
        process.SignalGroup(SIGTERM);
        kill_at = Clock::now() + kill_delay;
    };
    const auto copy_errors = [&] {
        const std::string piece = process.ReadErrors(chunk);
        const std::uint64_t room = limit == 0 ? piece.size() : error_bytes >= limit ? 0 : limit - error_bytes;
        rtl::WriteAll(err_fd, std::string_view(piece).substr(0, static_cast<std::size_t>(room)));
        error_bytes += piece.size();
        if (limit != 0 && error_bytes > limit) limited = true;
        return !piece.empty();
    };
    const auto follow = [&] {
        if (write_error == 0 && !capture.Follow()) write_error = errno;
    };
    // The run is over once the interpreter has ended and so has everything that holds the status
    // pipe (the helper reports just before it ends; the filter may outlive an interpreter that a
    // signal ended); once stopped, a second after the kill at the latest.
    const auto over = [&] {
        if (!process.Finished()) return false;
        process.ExampleEnd();
        return process.ReportEnded();
    };
    while (!over()) {
        if (killed && Clock::now() >= kill_at) break;
        pollfd ready[3] = {{process.ExitDescriptor(), POLLIN, 0},
                           {process.ErrorsEnded() ? -1 : process.ErrorDescriptor(), POLLIN, 0},
                           {process.ReportEnded() ? -1 : process.ReportDescriptor(), POLLIN, 0}};
        ::poll(ready, 3, follow_ms);
        if (ready[1].revents != 0) copy_errors();
        follow();
        const rtl::FileStamp now = rtl::StampFile(output_file);
        if (limit != 0 && rtl::WrittenBetween(before, now) && static_cast<std::uint64_t>(now.size) >= limit)
            limited = true;
        // Nobody reads our output any more (or it cannot be written): the run goes with it.
        if (limited || write_error != 0) stop();
        if (stopping && !killed && Clock::now() >= kill_at) {
            killed = true;
            process.SignalGroup(SIGKILL);
            kill_at = Clock::now() + kill_delay;
        }
    }
    // What the command wrote before it ended is in the pipe and the file now; a process it left
    // behind may go on writing.
    for (std::uint64_t drained = error_bytes; error_bytes - drained < error_drain_limit && copy_errors();) {}
    follow();

    const rtl::ExampleStatus example = process.ExampleEnd();
    const int status = process.ExitStatus();
    if (write_error == EPIPE) return 128 + SIGPIPE;
    if (write_error != 0) {
        std::fprintf(err, "Tamarel: error writing standard output: %s\n", std::strerror(write_error));
        return 1;
    }
    if (!rtl::WrittenBetween(before, rtl::StampFile(output_file))) return 125;
    const bool by_file_size =
        status == 128 + SIGXFSZ || (example.kind == rtl::ExampleStatus::Kind::signaled && example.signal == SIGXFSZ);
    if (limited || by_file_size) return 124;
    // The filter's own failures; a signal that ended the filter or the interpreter (the terminal's
    // Ctrl+C) ended the example too, whose end is the one to tell.
    if (status != filter_succeeded && status > 0 && status < 128) return 123;
    return example_status(example);
}
