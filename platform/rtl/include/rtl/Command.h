// Running one command line through the command interpreter.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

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

// A command started as RunCommand does, but in a process group of its own, so that everything it
// starts can be stopped together; the caller waits for it in its own way.
class CommandProcess {
public:
    CommandProcess() = default;
    // A command still going is killed with its group, and the interpreter collected.
    ~CommandProcess();
    CommandProcess(const CommandProcess&) = delete;
    CommandProcess& operator=(const CommandProcess&) = delete;

    // False when the interpreter could not be started (or a command is already going).
    // `standard_input`, when not -1, is a descriptor the command reads instead of /dev/null (the
    // caller keeps it and closes it).
    bool Start(const std::string& command, const std::string& last_search_dir = {}, int standard_input = -1);
    // Readable once the interpreter has ended (a process descriptor); -1 when none could be
    // opened, and then only Wait() tells the end.
    int ExitDescriptor() const { return exit_fd_; }
    // Collects the interpreter without blocking; true once it has ended (or nothing was started).
    bool Finished();
    // Blocks until the interpreter has ended; its exit status as RunCommand gives it.
    std::int32_t Wait();
    // The interpreter's exit status once finished, else -1.
    std::int32_t ExitStatus() const { return status_; }
    // Sends `signal` to every process of the command's group that is still there.
    void SignalGroup(int signal) const;
    // True while a process of the group is still running (the interpreter included until it is
    // collected); ended processes that nobody collects do not count.
    bool GroupAlive() const;
    // The interpreter's process id, which is also the group's; 0 before Start.
    pid_t Group() const { return pid_; }

private:
    void collect(int wait_flags);

    pid_t pid_ = 0;
    int exit_fd_ = -1;
    bool running_ = false;
    std::int32_t status_ = -1;
};

}  // namespace rtl
