#include "rtl/Command.h"

#include "rtl/Convention.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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
std::vector<std::string> command_environment(const std::string& last_dir) {
    const std::string separator(1, PathListSeparator());
    // A folder whose name holds the separator cannot be written into PATH.
    const std::string tail =
        last_dir.empty() || last_dir.find(separator) != std::string::npos ? std::string() : separator + last_dir;
    std::vector<std::string> env;
    bool had_path = false;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string text(*entry);
        if (text.rfind("PATH=", 0) == 0) {
            if (had_path) continue;
            had_path = true;
            const std::string rest = text.substr(5);
            text = rest.empty() ? "PATH=." + tail : "PATH=." + separator + rest + tail;
        }
        env.push_back(std::move(text));
    }
    if (!had_path) env.push_back("PATH=." + tail);
    return env;
}

// Starts the interpreter on `command`; in a new process group when `own_group`; reading
// `standard_input` when it is a descriptor, else /dev/null. 0 when it could not be started.
pid_t spawn_interpreter(const std::string& command, const std::string& last_dir, bool own_group,
                        int standard_input = -1) {
    const std::string interpreter = CommandInterpreter();
    if (interpreter.empty() || command.find('\0') != std::string::npos) return 0;

    std::vector<std::string> env_texts = command_environment(last_dir);
    std::vector<char*> env;
    env.reserve(env_texts.size() + 1);
    for (std::string& text : env_texts) env.push_back(text.data());
    env.push_back(nullptr);

    std::string arg0 = interpreter;
    std::string arg1 = InterpreterSwitch();
    std::string arg2 = command;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return 0;
    if (standard_input >= 0)
        posix_spawn_file_actions_adddup2(&actions, standard_input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return 0;
    }
    // The command starts with every signal at its default and none blocked, whatever ours are.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (own_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    pid_t child = 0;
    // A bare COMSPEC is looked up along our own PATH; the command's PATH is the one above.
    const int error = ::posix_spawnp(&child, interpreter.c_str(), &actions, &attributes, argv, env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : 0;
}

std::int32_t exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// True when the process that /proc's `stat_file` describes belongs to `group` and has not ended.
bool member_running(const std::string& stat_file, pid_t group) {
    std::ifstream in(stat_file);
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold anything; the fields after it are plain.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    char state = 0;
    long parent = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3) return false;
    return pgrp == group && state != 'Z' && state != 'X';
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
}

bool CommandProcess::Start(const std::string& command, const std::string& last_search_dir, int standard_input) {
    if (running_) return false;
    if (exit_fd_ >= 0) ::close(exit_fd_);
    exit_fd_ = -1;
    status_ = -1;
    pid_ = spawn_interpreter(command, last_search_dir, true, standard_input);
    if (pid_ == 0) return false;
    running_ = true;
    // The child is ours until it is collected, so its id cannot go to another process meanwhile.
    exit_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    return true;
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
    if (pid_ > 0) ::kill(-pid_, signal);
}

bool CommandProcess::GroupAlive() const {
    if (pid_ <= 0 || (::kill(-pid_, 0) != 0 && errno != EPERM)) return false;
    // The group still has members; those that have ended and wait for a parent that never
    // collects them (an init that does not reap orphans) do not count.
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return true;
    bool alive = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        if (member_running(std::string("/proc/") + entry->d_name + "/stat", pid_)) {
            alive = true;
            break;
        }
    }
    ::closedir(proc);
    return alive;
}

}  // namespace rtl
