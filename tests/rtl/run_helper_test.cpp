/*
 * Tests the pieces around running an example: reading an output-size limit from text or the
 * environment, turning a wait status into a report line and back into an ExampleStatus, describing
 * that status in words, and finding a runnable tamarel-run helper as a shell-quoted word. The
 * status tests fork real children, so the wait statuses come from the kernel and are not built by
 * hand. Each status passes through FormatWaitReport and then ParseRunReport before
 * DescribeExampleStatus, so the writer, the reader and the describer are checked together.
 */
#include "rtl/RunHelper.h"

#include "test_support/env_scope.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using rtl::ExampleStatus;
using Kind = rtl::ExampleStatus::Kind;

TEST(OutputLimit, ReadsBytesOrAMultipleAndRefusesTheRest) {
    struct Case {
        std::string text;
        std::optional<std::uint64_t> limit;
    };
    // Accepts a bare decimal byte count, or one followed by a single K, M or G in either case,
    // meaning 2^10, 2^20 or 2^30. Signs, spaces, fractions, other suffixes, hex and anything past
    // 64 bits are refused. For example 17179869183G is (2^34 - 1) * 2^30, just under 2^64, while
    // 17179869184G reaches 2^64.
    const std::vector<Case> cases = {
        {"0", 0},
        {"1", 1},
        {"1048576", 1048576},
        {"4K", 4096},
        {"4k", 4096},
        {"256M", std::uint64_t{256} << 20},
        {"3m", std::uint64_t{3} << 20},
        {"2G", std::uint64_t{2} << 30},
        {"0G", 0},
        {"17179869183G", std::uint64_t{17179869183} << 30},
        {"17179869184G", std::nullopt},  // 2^64: too large
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"K", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5M", std::nullopt},
        {"1T", std::nullopt},
        {"1KB", std::nullopt},
        {"1MK", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::ParseOutputLimit(c.text), c.limit);
    }
}

TEST(OutputLimit, ComesFromTheEnvironmentOrIsTheDefault) {
    test_support::EnvScope variable(rtl::OutputLimitVariable);
    variable.unset();
    // When unset, the limit is 256 << 20 = 268435456 bytes.
    EXPECT_EQ(rtl::OutputLimitFromEnvironment(), std::uint64_t{256} << 20);
    variable.set("0");
    EXPECT_EQ(rtl::OutputLimitFromEnvironment(), 0u);
    variable.set("64K");
    EXPECT_EQ(rtl::OutputLimitFromEnvironment(), 65536u);
    // A value that does not parse falls back to the default, not to zero and not to an error.
    variable.set("lots");
    EXPECT_EQ(rtl::OutputLimitFromEnvironment(), rtl::DefaultOutputLimit);
}

// A real wait status, from a child that exits with `code`, or that `signal` ends (with no core
// file, and whatever handler a sanitizer put in).
int wait_status_of(int code, int signal = 0) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (signal != 0) {
            // A core limit of zero keeps the child from writing a core file, so the status carries
            // no core flag unless the test adds one.
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            // Restores default handling so the signal ends the child instead of being caught by a
            // handler.
            std::signal(signal, SIG_DFL);
            ::kill(::getpid(), signal);
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(ExampleStatus, ComesThroughTheReportAndReadsAsTheLabelSaysIt) {
    struct Case {
        int wait_status;
        ExampleStatus status;
        std::string words;
    };
    // Exit code 139 (128 + SIGSEGV) is a plain exit and not a crash; only a status from a real
    // signal reads as signaled.
    const std::vector<Case> cases = {
        {wait_status_of(0), {Kind::exited, 0, 0, false}, "exit code 0"},
        {wait_status_of(3), {Kind::exited, 3, 0, false}, "exit code 3"},
        {wait_status_of(128 + SIGSEGV), {Kind::exited, 128 + SIGSEGV, 0, false}, "exit code 139"},
        {wait_status_of(0, SIGSEGV), {Kind::signaled, 0, SIGSEGV, false}, "crashed: SIGSEGV, bad memory access"},
        {wait_status_of(0, SIGABRT), {Kind::signaled, 0, SIGABRT, false}, "crashed: SIGABRT, aborted"},
        {wait_status_of(0, SIGKILL), {Kind::signaled, 0, SIGKILL, false}, "crashed: SIGKILL, killed"},
        {wait_status_of(0, SIGTERM), {Kind::signaled, 0, SIGTERM, false}, "crashed: SIGTERM"},
        {wait_status_of(0, SIGPIPE), {Kind::signaled, 0, SIGPIPE, false}, "crashed: SIGPIPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // Round trip through the report text, so what the writer emits must be exactly what the
        // reader accepts.
        const ExampleStatus status = rtl::ParseRunReport(rtl::FormatWaitReport(c.wait_status));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(rtl::DescribeExampleStatus(status), c.words);
    }
    // A core file is told, but the words stay the same.
    const ExampleStatus cored = rtl::ExampleStatusFromWait(wait_status_of(0, SIGSEGV) | 0x80);
    // ExampleStatusFromWait reads the status directly, and the 0x80 ORed in above is the core-dump
    // bit of a Linux wait status.
    EXPECT_TRUE(cored.core_dumped);
    EXPECT_EQ(rtl::DescribeExampleStatus(cored), "crashed: SIGSEGV, bad memory access");
}

TEST(ExampleStatus, DescribesEveryCommonCrashAndASignalWithoutAName) {
    // Signals with a known name and no extra words print just the name. Real-time signals print as
    // SIGRTMIN plus an offset, and one past SIGRTMAX has no name and prints as its number.
    const std::vector<std::pair<int, std::string>> cases = {
        {SIGSEGV, "crashed: SIGSEGV, bad memory access"},
        {SIGABRT, "crashed: SIGABRT, aborted"},
        {SIGFPE, "crashed: SIGFPE, arithmetic error"},
        {SIGBUS, "crashed: SIGBUS, bus error"},
        {SIGILL, "crashed: SIGILL, illegal instruction"},
        {SIGKILL, "crashed: SIGKILL, killed"},
        {SIGXFSZ, "crashed: SIGXFSZ"},
        {SIGRTMIN, "crashed: SIGRTMIN"},
        {SIGRTMIN + 3, "crashed: SIGRTMIN+3"},
        {SIGRTMAX + 1, "crashed: signal " + std::to_string(SIGRTMAX + 1)},
    };
    for (const auto& [signal, words] : cases)
        EXPECT_EQ(rtl::DescribeExampleStatus({Kind::signaled, 0, signal, false}), words);
}

TEST(ExampleStatus, ReadsAFailedStartAndNothingFromAReportThatIsNotWhole) {
    // A start failure keeps its errno in the code field, with kind not_started.
    EXPECT_EQ(rtl::ParseRunReport(rtl::FormatStartFailure(ENOENT)),
              (ExampleStatus{Kind::not_started, ENOENT, 0, false}));
    EXPECT_EQ(rtl::DescribeExampleStatus(rtl::ParseRunReport(rtl::FormatStartFailure(EACCES))), "not started");
    // Each of these either lacks its trailing newline, has a missing, extra, non-numeric or
    // too-large value, uses an unknown keyword, gives a start errno of zero or below, or starts
    // with a space. Each reads as a default ExampleStatus with empty words.
    for (const std::string text : {"", "wait 0", "wait", "wait \n", "wait x\n", "wait 1 2\n", "start 0\n", "start -2\n",
                                   "exit 3\n", " wait 0\n", "wait 99999999999\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rtl::ParseRunReport(text), ExampleStatus{});
        EXPECT_EQ(rtl::DescribeExampleStatus(rtl::ParseRunReport(text)), "");
    }
    // The first report counts.
    EXPECT_EQ(rtl::ParseRunReport("wait 768\nwait 0\n"), (ExampleStatus{Kind::exited, 3, 0, false}));
}

TEST(RunHelperWord, NamesTheHelperInTheFolderQuotedOrNothing) {
    test_support::TempDir temp;
    const std::string folder = temp / "it's here";
    // A folder that does not exist gives an empty word.
    EXPECT_EQ(rtl::RunHelperWord(folder), "");
    ::mkdir(folder.c_str(), 0755);
    const std::string helper = folder + "/tamarel-run";
    temp.write("it's here/tamarel-run", "#!/bin/sh\n");
    EXPECT_EQ(rtl::RunHelperWord(folder), "") << "not runnable";
    ::chmod(helper.c_str(), 0755);
    // The apostrophe in the folder name tests the quoting: inside single quotes it is written as
    // '\'' (close the quote, an escaped quote, reopen).
    const std::string quoted = "'" + temp.str() + "/it'\\''s here/tamarel-run'";
    EXPECT_EQ(rtl::RunHelperWord(folder), quoted);
    // A trailing slash on the folder does not double the separator in the result.
    EXPECT_EQ(rtl::RunHelperWord(folder + "/"), quoted);
}

}  // namespace
