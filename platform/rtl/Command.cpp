#include "rtl/Command.h"

#include "rtl/Convention.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

extern char** environ;

namespace rtl {

namespace {

bool is_program_file(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Under the Windows convention a program is known by its name, not by a mode bit.
    return CurrentConvention() == PathConvention::Windows || ::access(name.c_str(), X_OK) == 0;
}

// `name` along PATH; a name that holds a separator is taken as it is. "" when not found.
std::string search_path(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find(PathDelim()) != std::string::npos)
        return is_program_file(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    const std::string list(path);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(PathListSeparator(), start);
        if (end == std::string::npos) end = list.size();
        if (end > start) {
            std::string candidate = list.substr(start, end - start);
            const char last = candidate.back();
            if (last != '/' && last != PathDelim()) candidate += PathDelim();
            candidate += name;
            if (is_program_file(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// The command's environment: ours, with the current directory in front of PATH so that the
// interpreter finds a program there first, as a command prompt does, and `last_dir` after it.
// The run helper's variables are the ones given in `helper` or none: never ones we inherited.
std::vector<std::string> command_environment(const std::string& last_dir, const std::vector<std::string>& helper) {
    const std::string separator(1, PathListSeparator());
    // A folder whose name holds the separator cannot be written into PATH.
    const std::string tail =
        last_dir.empty() || last_dir.find(separator) != std::string::npos ? std::string() : separator + last_dir;
    const std::string status_key = std::string(RunStatusFdVariable) + "=";
    const std::string watch_key = std::string(RunWatchFdVariable) + "=";
    std::vector<std::string> env;
    bool had_path = false;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string text(*entry);
        if (text.rfind(status_key, 0) == 0 || text.rfind(watch_key, 0) == 0) continue;
        if (text.rfind("PATH=", 0) == 0) {
            if (had_path) continue;
            had_path = true;
            const std::string rest = text.substr(5);
            text = rest.empty() ? "PATH=." + tail : "PATH=." + separator + rest + tail;
        }
        env.push_back(std::move(text));
    }
    if (!had_path) env.push_back("PATH=." + tail);
    env.insert(env.end(), helper.begin(), helper.end());
    return env;
}

// The files to try for the interpreter: the name itself when it holds a directory, else each
// folder of our own PATH (the system's default path without one), as the exec functions search.
std::vector<std::string> interpreter_candidates(const std::string& interpreter) {
    if (interpreter.find('/') != std::string::npos) return {interpreter};
    const char* path = std::getenv("PATH");
    const std::string list = path != nullptr ? path : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string folder = end > start ? list.substr(start, end - start) : std::string(".");
        candidates.push_back(folder + "/" + interpreter);
        start = end + 1;
    }
    return candidates;
}

// The descriptors the command gets besides its standard ones: -1 for none.
struct ChildEnds {
    int standard_input = -1;  // becomes its standard input (else /dev/null); the caller's to close
    int error_write = -1;     // becomes its standard error
    int status_write = -1;    // kept open, under its own number
    int watch_read = -1;      // kept open, under its own number
};

// Everything the child needs, made before it starts: it shares our memory until its exec, and may
// only make calls that are safe in a copy of a process with other threads.
struct Launch {
    std::vector<std::string> candidates;
    std::vector<const char*> candidate_names;
    std::vector<std::string> env_texts;
    std::vector<char*> env;
    std::string arg0, arg1, arg2;
    char* argv[4] = {};
    bool own_group = false;
    std::uint64_t file_size_limit = 0;
    ChildEnds ends;
    volatile int error = 0;  // why the child could not exec, as it left it here
};

// The child's whole life, on a stack of its own, until its exec. Uninstrumented: a frame that never
// returns would leave a sanitizer's marks on memory that is ours.
__attribute__((no_sanitize_address)) int exec_child(void* argument) {
    Launch& launch = *static_cast<Launch*>(argument);
    // The command starts with every signal at its default and none blocked, whatever ours are.
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &by_default, nullptr);
    int error = 0;
    if (launch.own_group && ::setpgid(0, 0) != 0) error = errno;
    if (launch.ends.standard_input >= 0) {
        if (error == 0 && launch.ends.standard_input != 0 && ::dup2(launch.ends.standard_input, 0) < 0) error = errno;
    } else {
        const int null = error == 0 ? ::open("/dev/null", O_RDONLY) : -1;
        if (error == 0 && null < 0) error = errno;
        if (error == 0 && null != 0) {
            if (::dup2(null, 0) < 0) error = errno;
            ::close(null);
        }
    }
    if (error == 0 && launch.ends.error_write >= 0 && ::dup2(launch.ends.error_write, 2) < 0) error = errno;
    if (error == 0 && launch.ends.status_write >= 0 && ::fcntl(launch.ends.status_write, F_SETFD, 0) != 0)
        error = errno;
    if (error == 0 && launch.ends.watch_read >= 0 && ::fcntl(launch.ends.watch_read, F_SETFD, 0) != 0) error = errno;
    if (error == 0 && launch.file_size_limit != 0) {
        // Set here, before the exec, so that no write of the command comes before it.
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            const auto wanted = static_cast<rlim_t>(launch.file_size_limit);
            if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted) limit.rlim_cur = wanted;
            if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted) limit.rlim_max = wanted;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) error = errno;
        }
    }
    if (error == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        error = ENOENT;
        for (const char* const* candidate = launch.candidate_names.data(); *candidate != nullptr; ++candidate) {
            ::execve(*candidate, launch.argv, launch.env.data());
            // As the exec functions do: a file found but not runnable is the error to tell.
            if (errno != ENOENT && errno != ENOTDIR) error = errno;
        }
    }
    launch.error = error;
    ::_exit(127);
}

// Starts the interpreter on `command`; in a new process group when `own_group`. 0 when it could
// not be started.
pid_t spawn_interpreter(const std::string& command, const std::string& last_dir, bool own_group,
                        const ChildEnds& ends = {}, std::uint64_t file_size_limit = 0) {
    const std::string interpreter = CommandInterpreter();
    if (interpreter.empty() || command.find('\0') != std::string::npos) return 0;

    Launch launch;
    launch.candidates = interpreter_candidates(interpreter);
    for (const std::string& candidate : launch.candidates) launch.candidate_names.push_back(candidate.c_str());
    launch.candidate_names.push_back(nullptr);
    std::vector<std::string> helper;
    if (ends.status_write >= 0)
        helper.push_back(std::string(RunStatusFdVariable) + "=" + std::to_string(ends.status_write));
    if (ends.watch_read >= 0) helper.push_back(std::string(RunWatchFdVariable) + "=" + std::to_string(ends.watch_read));
    launch.env_texts = command_environment(last_dir, helper);
    launch.env.reserve(launch.env_texts.size() + 1);
    for (std::string& text : launch.env_texts) launch.env.push_back(text.data());
    launch.env.push_back(nullptr);
    launch.arg0 = interpreter;
    launch.arg1 = InterpreterSwitch();
    launch.arg2 = command;
    launch.argv[0] = launch.arg0.data();
    launch.argv[1] = launch.arg1.data();
    launch.argv[2] = launch.arg2.data();
    launch.own_group = own_group;
    launch.file_size_limit = file_size_limit;
    launch.ends = ends;

    // As posix_spawn starts a program: the child borrows our memory and we wait until its exec has
    // given it back, so that nothing of ours is copied (a fork copies the page tables of the whole
    // browser) and we learn from `launch.error` whether the exec failed.
    constexpr std::size_t stack_bytes = 256 * 1024;
    void* stack = ::mmap(nullptr, stack_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return 0;
    // No handler of ours may run in the child before it has put every signal back to its default.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child =
        ::clone(exec_child, static_cast<char*>(stack) + stack_bytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &launch);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::munmap(stack, stack_bytes);
    if (child <= 0) return 0;
    if (launch.error != 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
        return 0;
    }
    return child;
}

// Moves `fd` to a number above the standard ones, close-on-exec: a browser started with a standard
// descriptor closed would otherwise hand out 0, 1 or 2 for a pipe, which the child then overwrites.
int above_standard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

// A close-on-exec pipe with both ends above the standard descriptors.
bool make_pipe(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    ends[0] = above_standard(ends[0]);
    ends[1] = above_standard(ends[1]);
    if (ends[0] >= 0 && ends[1] >= 0) return true;
    for (int i = 0; i < 2; ++i)
        if (ends[i] >= 0) ::close(ends[i]);
    return false;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void make_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::int32_t exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// One process as /proc shows it.
struct ProcessEntry {
    pid_t pid = 0;
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;

    bool running() const { return state != 'Z' && state != 'X'; }
};

// What /proc tells of `pid` now; nullopt when it is gone.
std::optional<ProcessEntry> read_process(pid_t pid) {
    // Read plainly: a process that ends meanwhile makes the read fail (ESRCH), which a stream
    // would throw for.
    std::string stat;
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char chunk[512];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) stat.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    // The command name in parentheses may hold anything; the fields after it are plain.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    ProcessEntry entry;
    entry.pid = pid;
    long parent = 0, group = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &entry.state, &parent, &group) != 3) return std::nullopt;
    entry.parent = static_cast<pid_t>(parent);
    entry.group = static_cast<pid_t>(group);
    return entry;
}

// Every process /proc shows now.
std::vector<ProcessEntry> all_processes() {
    std::vector<ProcessEntry> entries;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return entries;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        if (const auto process = read_process(static_cast<pid_t>(std::atol(entry->d_name))))
            entries.push_back(*process);
    }
    ::closedir(proc);
    return entries;
}

// The processes descended from `root` now, root itself not among them.
std::vector<ProcessEntry> descendants(pid_t root) {
    const std::vector<ProcessEntry> entries = all_processes();
    std::vector<ProcessEntry> found;
    std::vector<pid_t> parents{root};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const ProcessEntry& entry : entries)
            if (entry.parent == parent && entry.pid != root) {
                found.push_back(entry);
                parents.push_back(entry.pid);
            }
    }
    return found;
}

// A shell takes these bytes literally in a word; anything else is quoted.
bool plain_in_word(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '+' || c == '/';
}

}  // namespace

std::string CommandInterpreter() {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec != nullptr && *comspec != '\0') return comspec;
    return search_path(DefaultInterpreter());
}

std::string QuoteForInterpreter(const std::string& word) {
    std::string out;
    if (CurrentConvention() == PathConvention::Windows) {
        out = "\"";
        for (const char c : word) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += '"';
        return out;
    }
    // Inside single quotes the shell takes every byte literally except the quote itself.
    out = "'";
    for (const char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string LocalProgramWord(const std::string& name) {
    const bool windows = CurrentConvention() == PathConvention::Windows;
    const std::string word = windows ? name : "./" + name;
    for (const char c : word)
        if (!plain_in_word(c) || (windows && c == '/')) return QuoteForInterpreter(word);
    return word;
}

std::int32_t RunCommand(const std::string& command, const std::string& last_search_dir) {
    const pid_t child = spawn_interpreter(command, last_search_dir, false);
    if (child == 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return exit_status(status);
}

CommandProcess::~CommandProcess() {
    if (running_) {
        SignalGroup(SIGKILL);
        collect(0);
    }
    if (exit_fd_ >= 0) ::close(exit_fd_);
    close_pipes();
}

void CommandProcess::close_pipes() {
    close_fd(error_fd_);
    close_fd(status_fd_);
    close_fd(watch_fd_);
}

bool CommandProcess::Start(const std::string& command, const std::string& last_search_dir) {
    CommandOptions options;
    options.last_search_dir = last_search_dir;
    return Start(command, options);
}

bool CommandProcess::Start(const std::string& command, const CommandOptions& options) {
    if (running_) return false;
    if (exit_fd_ >= 0) ::close(exit_fd_);
    exit_fd_ = -1;
    status_ = -1;
    close_pipes();
    errors_ended_ = false;
    report_.clear();
    report_ended_ = false;
    own_group_ = options.own_group;

    ChildEnds ends;
    const auto give_up = [&] {
        close_pipes();
        for (int* fd : {&ends.error_write, &ends.status_write, &ends.watch_read}) close_fd(*fd);
        pid_ = 0;
        return false;
    };
    int ends_of[2];
    if (options.pipe_errors) {
        if (!make_pipe(ends_of)) return give_up();
        error_fd_ = ends_of[0];
        ends.error_write = ends_of[1];
        make_nonblocking(error_fd_);
    }
    if (options.helper_pipes) {
        if (!make_pipe(ends_of)) return give_up();
        status_fd_ = ends_of[0];
        ends.status_write = ends_of[1];
        make_nonblocking(status_fd_);
        if (options.own_group) {
            if (!make_pipe(ends_of)) return give_up();
            ends.watch_read = ends_of[0];
            watch_fd_ = ends_of[1];
        }
    }
    ends.standard_input = options.standard_input;
    pid_ = spawn_interpreter(command, options.last_search_dir, options.own_group, ends, options.file_size_limit);
    if (pid_ == 0) return give_up();
    // Only the command holds these ends now, so that the pipes end with it.
    for (int* fd : {&ends.error_write, &ends.status_write, &ends.watch_read}) close_fd(*fd);
    running_ = true;
    // The child is ours until it is collected, so its id cannot go to another process meanwhile.
    exit_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    return true;
}

std::string CommandProcess::ReadErrors(std::size_t most) {
    std::string text;
    if (error_fd_ < 0 || errors_ended_ || most == 0) return text;
    text.resize(most);
    ssize_t got;
    while ((got = ::read(error_fd_, text.data(), most)) < 0 && errno == EINTR) {}
    if (got == 0) errors_ended_ = true;
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

ExampleStatus CommandProcess::ExampleEnd() {
    if (status_fd_ >= 0) {
        char chunk[256];
        ssize_t got;
        while ((got = ::read(status_fd_, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0) report_.append(chunk, static_cast<std::size_t>(got));
        if (got == 0) report_ended_ = true;
    }
    return ParseRunReport(report_);
}

void CommandProcess::collect(int wait_flags) {
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid_, &status, wait_flags)) < 0 && errno == EINTR) {}
    if (got == pid_) {
        running_ = false;
        status_ = exit_status(status);
    } else if (got < 0) {
        running_ = false;  // collected elsewhere: nothing left to wait for
    }
}

bool CommandProcess::Finished() {
    if (running_) collect(WNOHANG);
    return !running_;
}

std::int32_t CommandProcess::Wait() {
    if (running_) collect(0);
    return status_;
}

void CommandProcess::SignalGroup(int signal) const {
    if (pid_ <= 0) return;
    if (own_group_) {
        ::kill(-pid_, signal);
        return;
    }
    // Each found process is held by a process descriptor, and taken only when it is still the
    // child of the parent it was found under: an id that was given to another process meanwhile
    // is never signalled. Each is stopped as it is found and the search goes on until it finds no
    // one new, so that none starts another unseen, and none ends and hands its children to
    // another before all have the signal.
    const auto send = [](int fd, int sent) { ::syscall(SYS_pidfd_send_signal, fd, sent, nullptr, 0); };
    // Our own child keeps its id until it is collected.
    if (running_) ::kill(pid_, SIGSTOP);
    std::vector<int> held;
    std::set<pid_t> seen;
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessEntry& found : descendants(pid_)) {
            if (!seen.insert(found.pid).second) continue;
            const int fd = static_cast<int>(::syscall(SYS_pidfd_open, found.pid, 0));
            if (fd < 0) continue;
            const std::optional<ProcessEntry> now = read_process(found.pid);
            if (!now || now->parent != found.parent) {
                ::close(fd);
                continue;
            }
            send(fd, SIGSTOP);
            held.push_back(fd);
            grew = true;
        }
    }
    if (running_) ::kill(pid_, signal);
    for (const int fd : held) send(fd, signal);
    if (running_) ::kill(pid_, SIGCONT);
    for (const int fd : held) {
        send(fd, SIGCONT);
        ::close(fd);
    }
}

bool CommandProcess::GroupAlive() const {
    if (pid_ <= 0) return false;
    if (!own_group_) {
        if (running_) return true;
        for (const ProcessEntry& found : descendants(pid_))
            if (found.running()) return true;
        return false;
    }
    if (::kill(-pid_, 0) != 0 && errno != EPERM) return false;
    // The group still has members; those that have ended and wait for a parent that never
    // collects them (an init that does not reap orphans) do not count.
    for (const ProcessEntry& entry : all_processes())
        if (entry.group == pid_ && entry.running()) return true;
    return false;
}

}  // namespace rtl
