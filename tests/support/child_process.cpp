/*
 * Starts child programs with posix_spawn, connects their standard streams to pipes, files or this
 * process's own, and bounds every wait on them. The constructor builds the file actions and the
 * environment, then spawns under live_mutex and records the pid in live_children. reaped removes
 * the pid again, so kill_every_child only reaches children not yet waited for. Output comes in
 * through fill, which adds at most one read to buffer_ per call; line, read_exactly and read_rest
 * hand out from that buffer. wait, stop and the destructor all end in reaped, which sets result_
 * and clears pid_.
 */
#include "test_support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// The children not yet reaped, for kill_every_child.
std::mutex live_mutex;
std::vector<pid_t> live_children;

// Erases by value, so a pid that was never recorded leaves the list unchanged.
void forget(pid_t pid) {
    std::lock_guard lock(live_mutex);
    std::erase(live_children, pid);
}

std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
    for (const std::string& change : changes) {
        // The key keeps the '=', so "PATH=" matches only PATH entries and not, say, PATHEXT.
        const std::string key = change.substr(0, change.find('=') + 1);
        // Removes the inherited entry and any earlier change with the same name, so the last
        // change for a name wins.
        std::erase_if(env, [&](const std::string& entry) { return entry.rfind(key, 0) == 0; });
        env.push_back(change);
    }
    return env;
}

// The pointers point into `texts`, so they are valid only while `texts` lives and is not resized.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Makes a close-on-exec pipe; the child's end is put in place by the spawn's file actions.
void make_pipe(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

// Sets the descriptor to -1 after closing it, so a second call does nothing.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

// Reads the Linux /proc link to this process's own executable.
std::filesystem::path self_program() { return std::filesystem::read_symlink("/proc/self/exe"); }

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // `child_end` picks the pipe end the child uses: 0, the read end, for input and 1, the write
    // end, for output. After dup2 in the child, the O_CLOEXEC originals close at exec.
    const auto connect = [&](const Stream& stream, int fd, int ends[2], int child_end, int flags) {
        switch (stream.kind) {
        case Stream::Kind::pipe:
            make_pipe(ends);
            posix_spawn_file_actions_adddup2(&actions, ends[child_end], fd);
            break;
        case Stream::Kind::inherited: break;
        case Stream::Kind::file:
            posix_spawn_file_actions_addopen(&actions, fd, stream.path.c_str(), flags, 0644);
            break;
        case Stream::Kind::same_as_output: posix_spawn_file_actions_adddup2(&actions, 1, fd); break;
        }
    };
    int unused[2] = {-1, -1};
    // The file actions run in the order they are added, so standard output is placed before
    // standard error; same_as_output then copies the child's final fd 1 onto fd 2.
    connect(options.input, 0, in, 0, O_RDONLY);
    connect(options.output, 1, out, 1, O_WRONLY | O_CREAT | O_TRUNC);
    connect(options.error, 2, unused, 1, O_WRONLY | O_CREAT | O_TRUNC);
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment_with(options.env);
    std::vector<char*> arg_pointers = pointers(args);
    std::vector<char*> env_pointers = pointers(env);
    int error = 0;
    {
        // Spawning and recording happen under the same lock, so kill_every_child sees either no
        // child or one that is already listed.
        std::lock_guard lock(live_mutex);
        error = ::posix_spawn(&pid_, args.at(0).c_str(), &actions, nullptr, arg_pointers.data(), env_pointers.data());
        if (error == 0) live_children.push_back(pid_);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Closes the ends the child uses; this process keeps only in[1] for writing and out[0] for
    // reading.
    for (int* fd : {&in[0], &out[1], &unused[0], &unused[1]}) close_fd(*fd);
    input_ = in[1];
    output_ = out[0];
    // On failure, no pid is kept and both kept pipe ends are closed before throwing, so the
    // half-built object leaves no descriptors behind.
    if (error != 0) {
        pid_ = -1;
        close_fd(input_);
        close_fd(output_);
        throw std::runtime_error("cannot start " + args.at(0) + ": " + std::strerror(error));
    }
}

// The source gets pid -1 and descriptors -1, so its destructor neither stops the child nor closes
// the moved descriptors.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      input_(std::exchange(other.input_, -1)),
      output_(std::exchange(other.output_, -1)),
      result_(other.result_),
      timed_out_(other.timed_out_),
      buffer_(std::move(other.buffer_)) {}

ChildProcess::~ChildProcess() {
    // Closes input first, so a child that reads until end of input can end by itself before stop
    // sends SIGTERM.
    end_input();
    if (pid_ > 0) stop();
    close_fd(output_);
}

void ChildProcess::reaped(int status) {
    // For example, exit(2) gives 2 and death by SIGKILL (9) gives -9; any other status gives -1.
    result_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
    forget(pid_);
    pid_ = -1;
}

bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG makes this a check that never blocks; a child that has ended is reaped here and
    // drops out of live_children.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped(status);
    return pid_ > 0;
}

bool ChildProcess::write(const std::string& bytes) {
    // A child that ended would raise SIGPIPE and end the whole test program: hold it off in this
    // thread, and take back the one a failed write left pending.
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    std::size_t done = 0;
    bool ok = input_ >= 0;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = ::write(input_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure too, so the loop cannot spin without making
        // progress.
        if (wrote <= 0) ok = false;
        if (wrote > 0) done += static_cast<std::size_t>(wrote);
    }
    if (!ok) {
        const timespec now{0, 0};
        // A zero timeout only takes back SIGPIPEs already pending, and never waits.
        while (sigtimedwait(&pipe_signal, nullptr, &now) == SIGPIPE) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

void ChildProcess::end_input() { close_fd(input_); }

bool ChildProcess::fill(Clock::time_point deadline) {
    if (output_ < 0) return false;
    for (;;) {
        // The cast truncates, so less than a millisecond left counts as time up.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{output_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        char chunk[65536];
        // One read per call: callers loop on fill and check the buffer between reads.
        const ssize_t got = ::read(output_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // 0 is the end of the child's output; output_ stays open, and later calls see the same end
        // again.
        if (got <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

std::string ChildProcess::line(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::size_t end;
    while ((end = buffer_.find('\n')) == std::string::npos)
        if (!fill(deadline)) return std::exchange(buffer_, std::string());
    std::string text = buffer_.substr(0, end);
    // For example, buffer "ab\ncd" gives "ab" and leaves "cd" for the next call.
    buffer_.erase(0, end + 1);
    return text;
}

bool ChildProcess::read_exactly(std::string& into, std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    bool complete = true;
    while (buffer_.size() < count && complete) complete = fill(deadline);
    // For example, count 10 with only 4 bytes before the output ends appends 4 bytes and returns
    // false.
    const std::size_t taken = std::min(count, buffer_.size());
    into.append(buffer_, 0, taken);
    buffer_.erase(0, taken);
    return complete;
}

std::string ChildProcess::read_rest(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (fill(deadline)) {}
    return std::exchange(buffer_, std::string());
}

void ChildProcess::kill(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

int ChildProcess::wait(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    // Polls every 2 ms. A child that was already reaped returns the result_ stored then, or 0 when
    // it was never started.
    while (running()) {
        if (Clock::now() >= deadline) {
            timed_out_ = true;
            ::kill(pid_, SIGKILL);
            int status = 0;
            // Blocks here, since the child has been sent SIGKILL; EINTR only repeats the wait.
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
            reaped(status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return result_;
}

int ChildProcess::stop(std::chrono::milliseconds grace) {
    kill(SIGTERM);
    return wait(grace);
}

ChildProcess run_self(const std::vector<std::string>& args, const ChildOptions& options) {
    std::vector<std::string> argv{self_program().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return ChildProcess(argv, options);
}

void kill_every_child() {
    std::lock_guard lock(live_mutex);
    // Only sends signals and does not reap; the pids stay listed.
    for (pid_t pid : live_children) ::kill(pid, SIGKILL);
}

}  // namespace test_support
