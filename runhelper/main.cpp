// tamarel-run PROGRAM [ARGUMENT...]: runs an example for the browser, in front of the example's word
// in the run's command line. It runs the program (as the shell would have), waits for it, reports
// its exact wait status on the status pipe the browser names in the environment, and ends with the
// program's own status, so that the rest of the pipeline sees what it saw before. While the program
// runs it watches the browser's watchdog pipe: once that ends, the browser is gone, and the run's
// whole process group is ended. Dynamic programs get the flushing library preloaded.
#include "elf_check.h"
#include "rtl/RunHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Beside this program; preloaded into the examples it runs.
constexpr const char* flush_library = "libtamarel-flush.so";
// How long the group has between SIGTERM and SIGKILL once the browser is gone.
constexpr int kill_delay_ms = 1000;

void note_signal(int) {}

// The descriptor the browser named in `variable`, taken out of the environment and kept from the
// example; -1 when there is none or it is not a pipe.
int take_descriptor(const char* variable) {
    const char* text = std::getenv(variable);
    int fd = -1;
    if (text != nullptr) {
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, fd);
        struct stat st {};
        if (error != std::errc() || stop != end || fd < 3 || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) fd = -1;
    }
    ::unsetenv(variable);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

bool runnable_file(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.c_str(), X_OK) == 0;
}

// The file execvp would run for `name`; "" when there is none.
std::string program_file(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    const std::string list = path != nullptr ? path : "/bin:/usr/bin";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string candidate = (end > start ? list.substr(start, end - start) : std::string(".")) + "/" + name;
        if (runnable_file(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

runhelper::ElfFacts facts_of(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat st {};
    const runhelper::ElfFacts facts =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? runhelper::ReadElf(fd) : runhelper::ElfFacts{};
    ::close(fd);
    return facts;
}

// The library to preload into `program`, or "" to run it as it is.
std::string preload_for(const std::string& program) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    std::string library(self, static_cast<std::size_t>(length));
    library = library.substr(0, library.rfind('/') + 1) + flush_library;
    // The loader splits its list at spaces and colons and knows no quoting.
    if (library.find_first_of(" :") != std::string::npos) return {};
    const std::string file = program_file(program);
    if (file.empty() || !runhelper::TakesPreload(facts_of(file), facts_of(library))) return {};
    return library;
}

// Our environment for the example, with `library` in front of LD_PRELOAD when there is one.
std::vector<std::string> example_environment(const std::string& library) {
    std::vector<std::string> env;
    bool placed = library.empty();
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        if (!library.empty() && text.rfind("LD_PRELOAD=", 0) == 0) {
            if (placed) continue;
            placed = true;
            const std::string rest = text.substr(11);
            text = "LD_PRELOAD=" + library + (rest.empty() ? "" : ":" + rest);
        }
        env.push_back(std::move(text));
    }
    if (!placed) env.push_back("LD_PRELOAD=" + library);
    return env;
}

// Ends this program as `status` ended the example: the same exit code, or the same signal.
[[noreturn]] void end_like(int status) {
    if (WIFEXITED(status)) std::exit(WEXITSTATUS(status));
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (signal != 0) {
        // The example's core file, if it made one, is the one that counts: this program makes none.
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
        ::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::kill(::getpid(), signal);
    }
    ::_exit(128 + signal);
}

long long now_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: tamarel-run PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const int status_fd = take_descriptor(rtl::RunStatusFdVariable);
    int watch_fd = take_descriptor(rtl::RunWatchFdVariable);
    std::vector<std::string> env_texts = example_environment(preload_for(argv[1]));
    std::vector<char*> env;
    for (std::string& text : env_texts) env.push_back(text.data());
    env.push_back(nullptr);

    // Held until the wait below, which takes them one at a time, so that none is missed.
    sigset_t held, previous;
    sigemptyset(&held);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        std::perror("tamarel-run: pipe");
        return 126;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("tamarel-run: fork");
        return 126;
    }
    if (child == 0) {
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::execvpe(argv[1], argv + 1, env.data());
        const int error = errno;
        while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {}
        ::_exit(error == ENOENT ? 127 : 126);
    }
    ::close(report[1]);
    int start_error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &start_error, sizeof start_error)) < 0 && errno == EINTR) {}
    ::close(report[0]);

    // Caught, not ignored, after the fork: the example gets every disposition as we had it. The
    // group's stop reaches the example itself; this program stays to report how it ended.
    struct sigaction noting {};
    noting.sa_handler = note_signal;
    sigemptyset(&noting.sa_mask);
    ::sigaction(SIGCHLD, &noting, nullptr);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        if (current.sa_handler != SIG_IGN) ::sigaction(signal, &noting, nullptr);
    }

    int status = 0;
    long long kill_at = -1;
    while (::waitpid(child, &status, WNOHANG) != child) {
        pollfd watch{watch_fd, POLLIN, 0};
        timespec wait{};
        timespec* timeout = nullptr;
        if (kill_at >= 0) {
            const long long left = std::max(0LL, kill_at - now_ms());
            wait.tv_sec = static_cast<time_t>(left / 1000);
            wait.tv_nsec = static_cast<long>(left % 1000) * 1000000;
            timeout = &wait;
        }
        const int ready = ::ppoll(&watch, watch_fd >= 0 ? 1 : 0, timeout, &previous);
        if (ready > 0 && watch.revents != 0) {
            char byte;
            const ssize_t read_now = ::read(watch_fd, &byte, 1);
            if (read_now <= 0 && !(read_now < 0 && (errno == EINTR || errno == EAGAIN))) {
                // The browser is gone: its run goes with it.
                ::close(watch_fd);
                watch_fd = -1;
                ::kill(0, SIGTERM);
                kill_at = now_ms() + kill_delay_ms;
            }
        }
        if (kill_at >= 0 && now_ms() >= kill_at) ::kill(0, SIGKILL);
    }

    // A browser gone while we waited would have the report end this program by SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    if (got > 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(start_error));
        if (status_fd >= 0) write_all(status_fd, rtl::FormatStartFailure(start_error));
    } else if (status_fd >= 0) {
        write_all(status_fd, rtl::FormatWaitReport(status));
    }
    if (status_fd >= 0) ::close(status_fd);
    end_like(status);
}
