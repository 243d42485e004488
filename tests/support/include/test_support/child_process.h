// Programs started by a test, this test program itself among them, always waited for with a bound.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// This test program's own file.
std::filesystem::path self_program();

// Where one of a child's standard streams is connected.
struct Stream {
    enum class Kind { pipe, inherited, file, same_as_output };
    // A pipe to or from this process, read and written through ChildProcess.
    static Stream pipe() { return {Kind::pipe, {}}; }
    // This process's own stream.
    static Stream inherited() { return {Kind::inherited, {}}; }
    // The file: read from for input; made or truncated, then written, for output.
    static Stream file(std::filesystem::path path) { return {Kind::file, std::move(path)}; }
    // Standard error only: wherever standard output goes.
    static Stream same_as_output() { return {Kind::same_as_output, {}}; }

    Kind kind;
    std::filesystem::path path;
};

struct ChildOptions {
    std::vector<std::string> env{};  // NAME=VALUE entries that replace or add to the inherited environment
    std::filesystem::path cwd{};     // where it starts; empty: this process's current directory
    Stream input = Stream::pipe();
    Stream output = Stream::pipe();
    Stream error = Stream::inherited();
};

class ChildProcess {
public:
    // Starts the program `argv[0]` (a file name: PATH is not searched) with `argv`; throws when it
    // cannot be started, its files opened or its directory entered.
    explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
    // Ends its input, asks it to end, kills it when it has not within a few seconds, and reaps it.
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;

    pid_t pid() const { return pid_; }
    // False once it has ended (and then it is reaped).
    bool running();

    // Writes all of `bytes` to its standard input; false when it no longer reads (never SIGPIPE).
    bool write(const std::string& bytes);
    // Closes its standard input, so that it reads the end.
    void end_input();

    // Its next line of standard output without the line feed; at the end of its output or when
    // `timeout` passes first, what came so far, which may be "".
    std::string line(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Appends the next `count` bytes of its output to `into`; false (with what came appended) when
    // its output ends or `timeout` passes first.
    bool read_exactly(std::string& into, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The rest of its standard output up to its end, or what came before `timeout` passed.
    std::string read_rest(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    void kill(int signal = SIGKILL);
    // Waits at most `bound` for it to end, then kills it. Its exit code, or minus the number of the
    // signal that ended it.
    int wait(std::chrono::milliseconds bound = std::chrono::seconds(60));
    // Asks it to end (SIGTERM); kills it when it has not within `grace`. As wait.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // True when a wait ran out of time and had to kill it.
    bool timed_out() const { return timed_out_; }

private:
    bool fill(std::chrono::steady_clock::time_point deadline);
    void reaped(int status);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int result_ = 0;
    bool timed_out_ = false;
    std::string buffer_;  // output read but not yet handed out
};

// Re-runs this test program as a child with `args` after its name (a --gtest_filter, say).
ChildProcess run_self(const std::vector<std::string>& args, const ChildOptions& options = {});

// Kills every child still running: for a watchdog about to end the whole test program.
void kill_every_child();

}  // namespace test_support
