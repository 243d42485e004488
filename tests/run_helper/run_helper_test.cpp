// The run helper with real compiled examples, run as the browser runs them: through the
// interpreter, into nulstrip and the capture file, with the status and watchdog pipes.
#include "run_examples.h"

#include "rtl/Command.h"
#include "rtl/RunHelper.h"
#include "test_support/child_process.h"
#include "test_support/current_dir_scope.h"
#include "test_support/env_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/procfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using rtl::ExampleStatus;
using run_examples::helped;
using run_examples::helper;
using run_examples::word;
using test_support::CurrentDirScope;
using test_support::read_file;
using test_support::TempDir;
using Clock = std::chrono::steady_clock;

// This program as the browser: starts the run and waits, at most a minute, to be killed.
[[maybe_unused]] const bool stand_in_ran = [] {
    const char* dir = std::getenv("RUN_HELPER_STAND_IN");
    if (dir == nullptr) return false;
    if (::chdir(dir) != 0) std::_Exit(1);
    rtl::CommandProcess process;
    rtl::CommandOptions options;
    options.last_search_dir = TAMAREL_BIN_DIR;
    options.helper_pipes = true;
    const std::string command = rtl::RunHelperWord(TAMAREL_BIN_DIR) + " " +
                                rtl::QuoteForInterpreter(std::string(RUN_EXAMPLES_DIR) + "/stand_still.exe") +
                                " pid ignore-term | nulstrip > Std~";
    std::puts(process.Start(command, options) ? "started" : "not started");
    std::fflush(stdout);
    ::sleep(60);
    std::_Exit(0);
}();

struct Ran {
    std::int32_t status = -1;  // the interpreter's: the filter's
    ExampleStatus example;
    std::string errors;
    bool timed_out = false;
};

// Runs `command` in the current directory as the browser does, reading its error stream all the
// while, and calls `meanwhile` between looks; kills its group when it takes longer than `bound`.
Ran run(const std::string& command, std::uint64_t limit = 0,
        const std::function<void(rtl::CommandProcess&)>& meanwhile = {}, Clock::duration bound = 60s) {
    Ran ran;
    rtl::CommandProcess process;
    rtl::CommandOptions options;
    options.last_search_dir = run_examples::bin_dir;
    options.pipe_errors = true;
    options.helper_pipes = true;
    options.file_size_limit = limit;
    if (!process.Start(command, options)) {
        ADD_FAILURE() << "could not start " << command;
        return ran;
    }
    const auto deadline = Clock::now() + bound;
    while (!process.Finished()) {
        pollfd ready[2] = {{process.ExitDescriptor(), POLLIN, 0}, {process.ErrorDescriptor(), POLLIN, 0}};
        ::poll(ready, 2, 20);
        ran.errors += process.ReadErrors();
        if (meanwhile) meanwhile(process);
        if (Clock::now() > deadline && !ran.timed_out) {
            ran.timed_out = true;
            process.SignalGroup(SIGKILL);
        }
    }
    for (std::string piece; !(piece = process.ReadErrors()).empty();) ran.errors += piece;
    ran.status = process.ExitStatus();
    ran.example = process.ExampleEnd();
    EXPECT_FALSE(ran.timed_out) << command;
    return ran;
}

ExampleStatus exited(int code) { return {ExampleStatus::Kind::exited, code, 0, false}; }
ExampleStatus signaled(int signal) { return {ExampleStatus::Kind::signaled, 0, signal, false}; }

// How the example ended, the core file aside (whether there is one is the system's setting).
void expect_end(ExampleStatus got, const ExampleStatus& want) {
    got.core_dumped = false;
    EXPECT_EQ(got, want) << rtl::DescribeExampleStatus(got);
}

TEST(RunHelper, ReportsHowTheExampleEndedAndKeepsWhatItPrintedBefore) {
    struct Case {
        std::string arguments;
        ExampleStatus end;
    };
    const std::vector<Case> cases = {
        {"exit 0", exited(0)},
        {"exit 3", exited(3)},
        // An exit code of 128 + N is no signal.
        {"exit 139", exited(139)},
        {"abort", signaled(SIGABRT)},
        {"null", signaled(SIGSEGV)},
        {"divide 1", signaled(SIGFPE)},
        // Sent rather than caused by an instruction.
        {"raise " + std::to_string(SIGSEGV), signaled(SIGSEGV)},
        {"raise " + std::to_string(SIGBUS), signaled(SIGBUS)},
    };
    TempDir temp;
    CurrentDirScope enter(temp.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Without core files, whose making the interpreter's message would tell.
        const Ran plain = run("ulimit -c 0; " + word("ending", c.arguments) + " | nulstrip > Std~");
        const Ran ran = run("ulimit -c 0; " + helped("ending", c.arguments));
        EXPECT_EQ(read_file(temp / "Std~"), "line one\r\nline two\r\n");
        expect_end(ran.example, c.end);
        EXPECT_EQ(ran.status, 0) << "the filter's status";
        EXPECT_EQ(ran.errors, plain.errors) << "the interpreter says what it said without the helper";
    }
}

// The helper ends as the example did, so that what stands after it sees what it saw before.
TEST(RunHelper, EndsAsTheExampleDid) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    for (const std::string& arguments :
         {std::string("exit 0"), std::string("exit 3"), std::string("exit 139"), std::string("abort"),
          std::string("null"), "raise " + std::to_string(SIGTERM), "raise " + std::to_string(SIGKILL)}) {
        SCOPED_TRACE(arguments);
        ASSERT_EQ(rtl::RunCommand(word("ending", arguments) + " > /dev/null; echo $? > plain"), 0);
        ASSERT_EQ(rtl::RunCommand(helper() + " " + word("ending", arguments) + " > /dev/null; echo $? > helped"), 0);
        EXPECT_EQ(read_file(temp / "helped"), read_file(temp / "plain"));
        EXPECT_NE(read_file(temp / "plain"), "");
    }
}

// The name of the program a core file is of, from its process note; "" when it has none.
std::string core_of(const std::string& file) {
    const std::string core = read_file(file);
    if (core.size() < sizeof(ElfW(Ehdr))) return {};
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(core.data());
    for (int i = 0; i < header->e_phnum; ++i) {
        const std::size_t at = header->e_phoff + i * sizeof(ElfW(Phdr));
        if (at + sizeof(ElfW(Phdr)) > core.size()) return {};
        const auto* segment = reinterpret_cast<const ElfW(Phdr)*>(core.data() + at);
        if (segment->p_type != PT_NOTE) continue;
        std::size_t note = segment->p_offset;
        const std::size_t end = std::min<std::size_t>(core.size(), segment->p_offset + segment->p_filesz);
        const auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto* entry = reinterpret_cast<const ElfW(Nhdr)*>(core.data() + note);
            const std::size_t desc = note + sizeof(ElfW(Nhdr)) + align(entry->n_namesz);
            if (entry->n_type == NT_PRPSINFO && desc + sizeof(prpsinfo_t) <= end) {
                const auto* info = reinterpret_cast<const prpsinfo_t*>(core.data() + desc);
                return std::string(info->pr_fname, strnlen(info->pr_fname, sizeof info->pr_fname));
            }
            note = desc + align(entry->n_descsz);
        }
    }
    return {};
}

// The example's core file is the one there is: the helper, ending by the same signal, makes none
// that could take its place.
TEST(RunHelper, LeavesTheExamplesCoreFileAlone) {
    if (read_file("/proc/sys/kernel/core_pattern") != "core\n")
        GTEST_SKIP() << "core files do not go to the current folder";
    TempDir temp;
    CurrentDirScope enter(temp.path());
    ASSERT_EQ(
        rtl::RunCommand("ulimit -c unlimited || exit 1; " + helper() + " " + word("ending", "null") + " > /dev/null"),
        128 + SIGSEGV);
    std::vector<std::string> cores;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
        if (entry.path().filename().string().starts_with("core")) cores.push_back(entry.path());
    ASSERT_EQ(cores.size(), 1u);
    EXPECT_EQ(core_of(cores[0]), "ending.exe");
}

TEST(RunHelper, OutputReachesTheFileWhileTheExampleRuns) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    bool seen_running = false;
    const Ran ran = run(helped("wait_for_go"), 0, [&](rtl::CommandProcess&) {
        // The example waits for "go" (20 s at most), so its first line shows now or only at its end.
        if (!seen_running && read_file(temp / "Std~") == "first\r\n") {
            seen_running = true;
            temp.write("go");
        }
    });
    EXPECT_TRUE(seen_running) << "the first line came only with the end";
    EXPECT_EQ(read_file(temp / "Std~"), "first\r\nsecond\r\n");
    expect_end(ran.example, exited(0));
}

TEST(RunHelper, TheFileSizeLimitStopsAFloodAtTheLimit) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    constexpr std::uint64_t limit = 1 << 20;
    const Ran ran = run(helped("flood"), limit);
    const auto size = std::filesystem::file_size(temp / "Std~");
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, limit);
    EXPECT_EQ(ran.status, 128 + SIGXFSZ) << "the filter was refused";
    expect_end(ran.example, signaled(SIGPIPE));
}

TEST(RunHelper, SaysWhyAnExampleDidNotStart) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    test_support::write_file(temp / "plain.exe", "not a program", std::filesystem::perms{0644});
    struct Case {
        std::string name;
        int error;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{"./missing.exe", ENOENT, "./missing.exe: No such file or directory\n"},
                                           {"./plain.exe", EACCES, "./plain.exe: Permission denied\n"}}) {
        SCOPED_TRACE(c.name);
        const Ran ran = run(helper() + " " + c.name + " | nulstrip > Std~");
        EXPECT_EQ(ran.example, (ExampleStatus{ExampleStatus::Kind::not_started, c.error, 0, false}));
        EXPECT_EQ(ran.errors, c.message);
        EXPECT_EQ(read_file(temp / "Std~"), "");
    }
}

TEST(RunHelper, EndsTheRunsGroupWhenTheBrowserDies) {
    TempDir temp;
    test_support::ChildProcess browser =
        test_support::run_self({"--gtest_filter=-*"}, {.env = {"RUN_HELPER_STAND_IN=" + temp.str()}});
    ASSERT_EQ(browser.line(), "started");
    std::string pid;
    for (int i = 0; i < 400 && (pid = read_file(temp / "pid")).empty(); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(pid.empty()) << "the example did not start";
    const pid_t group = ::getpgid(std::stoi(pid));
    ASSERT_GT(group, 0);
    ASSERT_NE(group, ::getpgrp());
    browser.kill(SIGKILL);
    browser.wait();
    // The example ignores SIGTERM: only the kill that follows it ends the example.
    for (int i = 0; i < 200 && run_examples::group_alive(group); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(run_examples::group_alive(group));
    ::kill(-group, SIGKILL);
}

TEST(RunHelper, PreloadsOnlyIntoDynamicExamplesWithoutAddressSanitizerAndNotBeyond) {
    struct Case {
        std::string example;
        std::optional<std::string> preload;  // ours before the run
        std::string output;
    };
    const std::string alone = "preload=unset\r\nloaded=no\r\nchild=unset\r\n";
    std::vector<Case> cases = {
        {"probe", std::nullopt, "preload=unset\r\nloaded=yes\r\nchild=unset\r\n"},
        {"probe_exporting_asan", std::nullopt, alone},
#ifdef HAVE_STATIC_PROBE
        {"probe_static", std::nullopt, alone},
#endif
#ifdef HAVE_ASAN_PROBE
        {"probe_asan", std::nullopt, alone},
#endif
#ifndef __SANITIZE_ADDRESS__
        // A preload of the user's own stays, for the example and what it starts.
        {"probe", "libm.so.6", "preload=libm.so.6\r\nloaded=yes\r\nchild=libm.so.6\r\n"},
#endif
    };
    TempDir temp;
    CurrentDirScope enter(temp.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example + " " + c.preload.value_or(""));
        test_support::EnvScope preload("LD_PRELOAD", c.preload);
        const Ran ran = run(helped(c.example));
        EXPECT_EQ(read_file(temp / "Std~"), c.output);
        expect_end(ran.example, exited(0));
        EXPECT_EQ(ran.errors, "");
    }
}

}  // namespace
