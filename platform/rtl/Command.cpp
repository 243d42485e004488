#include "rtl/Command.h"

#include "rtl/Convention.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
// interpreter finds a program there first, as a command prompt does.
std::vector<std::string> command_environment() {
    std::vector<std::string> env;
    bool had_path = false;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string text(*entry);
        if (text.rfind("PATH=", 0) == 0) {
            if (had_path) continue;
            had_path = true;
            const std::string rest = text.substr(5);
            text = rest.empty() ? "PATH=." : "PATH=.:" + rest;
        }
        env.push_back(std::move(text));
    }
    if (!had_path) env.emplace_back("PATH=.");
    return env;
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

std::int32_t RunCommand(const std::string& command) {
    const std::string interpreter = CommandInterpreter();
    if (interpreter.empty() || command.find('\0') != std::string::npos) return -1;
    const std::string flag = InterpreterSwitch();

    std::vector<std::string> env_texts = command_environment();
    std::vector<char*> env;
    env.reserve(env_texts.size() + 1);
    for (std::string& text : env_texts) env.push_back(text.data());
    env.push_back(nullptr);

    std::string arg0 = interpreter;
    std::string arg1 = flag;
    std::string arg2 = command;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // A bare COMSPEC is looked up along our own PATH; the command's PATH is the one above.
    const int error = ::posix_spawnp(&child, interpreter.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace rtl
