// Running one command line through the command interpreter.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "rtl/RunHelper.h"

namespace rtl {

// The interpreter: COMSPEC when set, else DefaultInterpreter() looked up along PATH.
std::string CommandInterpreter();

// Quotes `word` so that the interpreter takes it as one literal word (a file name from outside).
std::string QuoteForInterpreter(const std::string& word);

// The command word that runs the file `name` of the current directory and nothing else: under
// POSIX "./NAME", quoted when the shell would not take it literally, so that neither option
// parsing nor the PATH search can make it another program. Under Windows the name as it is,
// quoted when it holds anything but letters, digits and . _ - +.
std::string LocalProgramWord(const std::string& name);

// Hands `command` to the interpreter with its switch ("/c" or "-c") and waits for it to end.
// Programs are searched in the current directory, then along PATH, then in `last_search_dir`
// when one is given; standard input is /dev/null.
// Returns the interpreter's exit status, or -1 when it could not be started.
std::int32_t RunCommand(const std::string& command, const std::string& last_search_dir = {});

// What a CommandProcess sets up around its command besides what RunCommand does.
struct CommandOptions {
    std::string last_search_dir;
    // The command's standard error goes into a pipe, read through ErrorDescriptor(), in place of
    // ours.
    bool pipe_errors = false;
    // A status pipe and a watchdog pipe for the run helper, named in the command's environment
    // (see RunHelper.h). The watchdog's other end stays here: when this process ends, however it
    // ends, the helper ends the command's group. Without a group of its own the command gets the
    // status pipe alone: the helper's ending of its group would reach ours.
    bool helper_pipes = false;
    // The largest file any process of the command may write, in bytes (RLIMIT_FSIZE, set before
    // the interpreter starts, so it holds from its first write: a write past it fails and raises
    // SIGXFSZ); 0 for none. It can only lower the limit the command would have had.
    std::uint64_t file_size_limit = 0;
    // A descriptor the command reads as its standard input in place of /dev/null (0 passes ours
    // on); -1 for none. The caller keeps it and closes it.
    int standard_input = -1;
    // False: the command stays in our process group, as a command a shell runs in the foreground
    // does, so that the terminal's Ctrl+C reaches it. The "group" below is then the interpreter
    // and the processes descended from it.
    bool own_group = true;
};

// A command started as RunCommand does, but in a process group of its own (unless asked otherwise),
// so that everything it starts can be stopped together; the caller waits for it in its own way.
class CommandProcess {
public:
    CommandProcess() = default;
    // A command still going is killed with its group, and the interpreter collected.
    ~CommandProcess();
    CommandProcess(const CommandProcess&) = delete;
    CommandProcess& operator=(const CommandProcess&) = delete;

    // False when the interpreter could not be started (or a command is already going).
    bool Start(const std::string& command, const std::string& last_search_dir = {});
    bool Start(const std::string& command, const CommandOptions& options);
    // Readable once the interpreter has ended (a process descriptor); -1 when none could be
    // opened, and then only Wait() tells the end.
    int ExitDescriptor() const { return exit_fd_; }
    // Collects the interpreter without blocking; true once it has ended (or nothing was started).
    bool Finished();
    // Blocks until the interpreter has ended; its exit status as RunCommand gives it.
    std::int32_t Wait();
    // The interpreter's exit status once finished, else -1.
    std::int32_t ExitStatus() const { return status_; }
    // Sends `signal` to every process of the command's group that is still there. Without a group
    // of its own: to the interpreter and every process descended from it now (one whose parent
    // has ended and left it to another is no longer found).
    void SignalGroup(int signal) const;
    // True while a process of the group is still running (the interpreter included until it is
    // collected); ended processes that nobody collects do not count.
    bool GroupAlive() const;
    // The interpreter's process id, which is also the group's when it has its own; 0 before Start.
    pid_t Group() const { return pid_; }

    // The read end of the command's standard error (non-blocking) with pipe_errors, else -1. It
    // stays open until the next Start or the end of this object: a process the command left
    // behind may go on writing.
    int ErrorDescriptor() const { return error_fd_; }
    // Reads what the error pipe holds now, without blocking, at most `most` bytes; "" when it
    // holds nothing (or has ended, see ErrorsEnded).
    std::string ReadErrors(std::size_t most = 65536);
    // True once every writer of the error pipe has closed it.
    bool ErrorsEnded() const { return errors_ended_; }
    // How the example ended, as the run helper reported it on the status pipe; unknown until it
    // has (the helper reports just before it exits, so at the latest once the interpreter has).
    ExampleStatus ExampleEnd();
    // The read end of the status pipe (non-blocking) with helper_pipes, else -1.
    int ReportDescriptor() const { return status_fd_; }
    // True once ExampleEnd has read the end of the status pipe: every process of the command that
    // held it (the interpreter and what it started, the example aside) has ended. True without
    // the pipe.
    bool ReportEnded() const { return status_fd_ < 0 || report_ended_; }

private:
    void collect(int wait_flags);
    void close_pipes();

    pid_t pid_ = 0;
    int exit_fd_ = -1;
    bool running_ = false;
    std::int32_t status_ = -1;
    int error_fd_ = -1;
    bool errors_ended_ = false;
    int status_fd_ = -1;  // the helper's reports, read end
    int watch_fd_ = -1;   // the watchdog's write end, never written: only its closing counts
    std::string report_;  // what the helper reported so far
    bool report_ended_ = false;
    bool own_group_ = true;
};

}  // namespace rtl
