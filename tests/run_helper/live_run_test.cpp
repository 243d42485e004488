// The live run with real compiled examples: the error stream read while the example writes it,
// the example's end as the run helper reports it, the output limit, and the browser's own end.
#include "run_examples.h"

#include "rtl/RunHelper.h"
#include "test_support/child_process.h"
#include "test_support/current_dir_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"
#include "vcl/LiveCommand.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using rtl::ExampleStatus;
using run_examples::helped;
using test_support::CurrentDirScope;
using test_support::read_file;
using test_support::TempDir;

// This program as the browser: runs an example that waits for a signal, and says how the run
// ended. With "handled", it has its own handler for the ending signals, which the run hands the
// signal on to when it is over; else they have their default handling.
[[maybe_unused]] const bool stand_in_ran = [] {
    const char* request = std::getenv("LIVE_RUN_STAND_IN");
    if (request == nullptr) return false;
    const std::string text = request;
    const std::size_t space = text.find(' ');
    if (::chdir(text.substr(0, space).c_str()) != 0) std::_Exit(2);
    const std::string mode = text.substr(space + 1);
    if (mode.starts_with("blocking")) {
        // No application object: the run blocks, reading the error stream all the while.
        vcl::LiveRunOptions options;
        options.last_search_dir = TAMAREL_BIN_DIR;
        options.output_limit = mode == "blocking-limited" ? 1 << 20 : 0;
        std::size_t handed = 0;
        options.on_error_output = [&](std::string_view piece) { handed += piece.size(); };
        const std::string command = rtl::RunHelperWord(TAMAREL_BIN_DIR) + " " +
                                    rtl::QuoteForInterpreter(std::string(RUN_EXAMPLES_DIR) + "/error_flood.exe") +
                                    " 10 | nulstrip > Std~";
        const vcl::LiveRunResult result = vcl::TLiveCommand().Run(command, options);
        std::printf("handed %zu, limited %d, stopped %d\n", handed, result.output_limited ? 1 : 0,
                    result.stopped ? 1 : 0);
        std::fflush(stdout);
        std::_Exit(0);
    }
    static volatile sig_atomic_t noted = 0;
    if (mode == "handled")
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, [](int caught) { noted = caught; });
    static int argc = 1;
    static char name[] = "stand-in";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    vcl::TLiveCommand run;
    vcl::LiveRunOptions options;
    options.last_search_dir = TAMAREL_BIN_DIR;
    const std::string command = rtl::RunHelperWord(TAMAREL_BIN_DIR) + " " +
                                rtl::QuoteForInterpreter(std::string(RUN_EXAMPLES_DIR) + "/stand_still.exe") +
                                " pid | nulstrip > Std~";
    const vcl::LiveRunResult result = run.Run(command, options);
    std::printf("signal %d, stopped %d, example %s\n", result.ending_signal, result.stopped ? 1 : 0,
                rtl::DescribeExampleStatus(result.example).c_str());
    std::fflush(stdout);
    std::_Exit(noted == result.ending_signal ? 0 : 1);
}();

struct Watched {
    vcl::LiveRunResult result;
    std::string errors;  // what the error stream handed on
    bool timed_out = false;
};

// Runs `command` live in the current directory; a run still going after a minute is stopped
// and fails the test.
Watched run_live(const std::string& command, vcl::LiveRunOptions options = {}) {
    Watched watched;
    options.last_search_dir = run_examples::bin_dir;
    if (!options.on_error_output) options.on_error_output = [&](std::string_view piece) { watched.errors += piece; };
    vcl::TLiveCommand run;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watched.timed_out = true;
        run.Stop();
    });
    watchdog.start(60000);
    watched.result = run.Run(command, options);
    EXPECT_TRUE(watched.result.started);
    EXPECT_FALSE(watched.timed_out) << command;
    return watched;
}

ExampleStatus without_core(ExampleStatus status) {
    status.core_dumped = false;
    return status;
}

// 10 MiB is far more than a pipe holds: an example would wait for ever on an error stream read
// only at the end.
TEST(LiveRun, ReadsTheErrorStreamWhileTheExampleWritesIt) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    std::size_t handed = 0;
    bool clean = true;
    vcl::LiveRunOptions options;
    options.output_limit = rtl::DefaultOutputLimit;
    options.output_file = "Std~";
    options.on_error_output = [&](std::string_view piece) {
        handed += piece.size();
        clean = clean && piece.find_first_not_of("e\n") == std::string_view::npos;
    };
    const Watched run = run_live(helped("error_flood", "10"), options);
    EXPECT_EQ(handed, std::size_t{10} << 20);
    EXPECT_TRUE(clean);
    EXPECT_EQ(read_file(temp / "Std~"), "done\r\n");
    EXPECT_EQ(run.result.example, (ExampleStatus{ExampleStatus::Kind::exited, 0, 0, false}));
    EXPECT_FALSE(run.result.stopped);
    EXPECT_FALSE(run.result.output_limited);
}

TEST(LiveRun, ReportsACrashWithTheOutputBeforeItAndTheMessagesOfTheRun) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    {
        const Watched run = run_live(helped("ending", "abort"));
        EXPECT_EQ(read_file(temp / "Std~"), "line one\r\nline two\r\n");
        EXPECT_EQ(without_core(run.result.example), (ExampleStatus{ExampleStatus::Kind::signaled, 0, SIGABRT, false}));
        EXPECT_EQ(run.result.status, 0);
        EXPECT_FALSE(run.result.stopped);
    }
    {
        // The interpreter's own message, for a filter that is not there.
        const Watched run =
            run_live(run_examples::helper() + " " + run_examples::word("ending") + " | no-such-filter > Std~");
        EXPECT_NE(run.errors.find("no-such-filter"), std::string::npos) << run.errors;
        EXPECT_EQ(run.result.status, 127);
    }
}

TEST(LiveRun, AnErrorStreamPastTheLimitStopsTheRun) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    vcl::LiveRunOptions options;
    options.output_limit = 1 << 20;
    const Watched run = run_live(helped("error_flood", "10"), options);
    EXPECT_EQ(run.errors.size(), std::size_t{1} << 20) << "handed on up to the limit";
    EXPECT_TRUE(run.result.output_limited);
    EXPECT_TRUE(run.result.stopped);
}

TEST(LiveRun, AFloodStopsAtTheLimit) {
    constexpr std::uint64_t limit = 1 << 20;
    // An example that ignores SIGPIPE goes on once the filter has been refused: the watch on the
    // output file stops it.
    for (const char* arguments : {"", "ignore-pipe"}) {
        SCOPED_TRACE(arguments);
        TempDir temp;
        CurrentDirScope enter(temp.path());
        vcl::LiveRunOptions options;
        options.output_limit = limit;
        options.output_file = "Std~";
        const Watched run = run_live(helped("flood", arguments), options);
        EXPECT_TRUE(run.result.output_limited);
        EXPECT_LE(std::filesystem::file_size(temp / "Std~"), limit + (1 << 20));
        if (std::string(arguments) == "ignore-pipe") {
            EXPECT_TRUE(run.result.stopped);
            EXPECT_EQ(run.result.example, (ExampleStatus{ExampleStatus::Kind::signaled, 0, SIGTERM, false}));
        }
    }
}

// Starts this program as the browser; the example's process group once it runs, 0 when it does not.
pid_t start_stand_in(test_support::ChildProcess& browser, const TempDir& temp) {
    std::string pid;
    for (int i = 0; i < 400 && (pid = read_file(temp / "pid")).empty() && browser.running(); ++i)
        std::this_thread::sleep_for(50ms);
    return pid.empty() ? 0 : ::getpgid(std::stoi(pid));
}

TEST(LiveRun, ASignalToTheBrowserStopsTheRunBeforeItGoesOn) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir temp;
        test_support::ChildProcess browser =
            test_support::run_self({"--gtest_filter=-*"}, {.env = {"LIVE_RUN_STAND_IN=" + temp.str() + " handled"}});
        const pid_t group = start_stand_in(browser, temp);
        ASSERT_GT(group, 0);
        browser.kill(signal);
        // The run was over, its group gone, before the signal went on to the browser's own handler.
        EXPECT_EQ(browser.line(), "signal " + std::to_string(signal) + ", stopped 1, example crashed: SIGTERM");
        EXPECT_EQ(browser.wait(), 0);
        EXPECT_FALSE(run_examples::group_alive(group));
        ::kill(-group, SIGKILL);
    }
}

TEST(LiveRun, ASignalWithItsDefaultHandlingEndsTheBrowserAfterTheRun) {
    TempDir temp;
    test_support::ChildProcess browser =
        test_support::run_self({"--gtest_filter=-*"}, {.env = {"LIVE_RUN_STAND_IN=" + temp.str() + " default"}});
    const pid_t group = start_stand_in(browser, temp);
    ASSERT_GT(group, 0);
    browser.kill(SIGTERM);
    EXPECT_EQ(browser.wait(), -SIGTERM);
    EXPECT_EQ(browser.read_rest(), "") << "Run did not return";
    EXPECT_FALSE(run_examples::group_alive(group));
    ::kill(-group, SIGKILL);
}

TEST(LiveRun, WithoutAnApplicationTheRunBlocksButStillReadsTheErrorStream) {
    struct Case {
        std::string mode, line;
    };
    for (const Case& c : std::vector<Case>{{"blocking", "handed 10485760, limited 0, stopped 0"},
                                           {"blocking-limited", "handed 1048576, limited 1, stopped 1"}}) {
        SCOPED_TRACE(c.mode);
        TempDir temp;
        test_support::ChildProcess program =
            test_support::run_self({"--gtest_filter=-*"}, {.env = {"LIVE_RUN_STAND_IN=" + temp.str() + " " + c.mode}});
        EXPECT_EQ(program.line(60s), c.line);
        EXPECT_EQ(program.wait(), 0);
    }
}

}  // namespace
