// The command line: options answered without a display, and what the built program does with them.
#include "browser_fixture.h"
#include "morla1/CommandLine.h"
#include "test_support/child_process.h"

#include "test_support/watchdog.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Args = std::vector<std::string>;

// Traced through the table: with no arguments the action is window or no_display, by display.
// Words that are not options are ignored, and --help wins over --version, which wins over --list.
// --list wins over --run, and after `--run NAME` everything, even options and "", goes through as
// the example's arguments. An unknown option is refused even beside --help, and "--" ends the
// options, so "--bogus" after it counts for nothing.
TEST(ParseCommandLine, OptionsWinInAFixedOrderAndUnknownOnesAreRefused) {
    struct Case {
        Args args;
        bool display;
        CommandAction action;
        std::string bad = {};
        std::string name = {};
        Args arguments = {};
    };
    const std::vector<Case> cases{
        {{}, true, CommandAction::window},
        {{}, false, CommandAction::no_display},
        {{"file.txt", "another"}, true, CommandAction::window},  // not options: ignored
        {{"--list"}, false, CommandAction::list},
        {{"x", "--version"}, false, CommandAction::version},
        {{"--list", "--version", "--help"}, false, CommandAction::help},
        {{"--list", "--version"}, false, CommandAction::version},
        {{"--run", "a b.exe"}, false, CommandAction::run, "", "a b.exe"},
        {{"--run", "x.exe", "-v", "--help", ""}, false, CommandAction::run, "", "x.exe", {"-v", "--help", ""}},
        {{"--list", "--run", "x.exe"}, false, CommandAction::list},
        {{"--run"}, false, CommandAction::bad_option, "--run"},
        {{"--bogus"}, true, CommandAction::bad_option, "--bogus"},
        {{"--help", "-h"}, true, CommandAction::bad_option, "-h"},
        {{"-"}, true, CommandAction::bad_option, "-"},
        {{"--list=x"}, true, CommandAction::bad_option, "--list=x"},
        {{"--", "--bogus"}, false, CommandAction::no_display},
    };
    for (const Case& c : cases) {
        std::string trace;
        // Each argument is bracketed so an empty one shows as "[]" in a failure.
        for (const std::string& a : c.args) trace += "[" + a + "]";
        SCOPED_TRACE(trace);
        const CommandLine line = ParseCommandLine(c.args, c.display);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.bad_option, c.bad);
        EXPECT_EQ(line.run_name, c.name);
        EXPECT_EQ(line.run_arguments, c.arguments);
    }
}

// From the cases: a non-empty DISPLAY or WAYLAND_DISPLAY, or a non-empty QT_QPA_PLATFORM, means a
// display; unset and empty values count the same.
TEST(ParseCommandLine, ADisplayIsANonEmptyDisplayWaylandDisplayOrChosenPlatform) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool available;
    };
    for (const Case& c : std::vector<Case>{{nullptr, nullptr, nullptr, false},
                                           {"", "", "", false},
                                           {":0", nullptr, nullptr, true},
                                           {nullptr, "wayland-0", nullptr, true},
                                           {"", nullptr, "offscreen", true}}) {
        // nullptr becomes std::nullopt and "" an empty value, so the cases try both unset and
        // set-but-empty variables.
        const auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        test_support::EnvScope display("DISPLAY", value(c.display));
        test_support::EnvScope wayland("WAYLAND_DISPLAY", value(c.wayland));
        test_support::EnvScope platform("QT_QPA_PLATFORM", value(c.platform));
        EXPECT_EQ(DisplayAvailable(), c.available)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.platform ? c.platform : "-");
    }
}

// The built program, run with nowhere to show a window.
struct Outcome {
    // The code ChildProcess::wait returns, compared with exit codes such as 0, 1, 2, 123 to 126
    // and 128 + a signal number.
    int status;
    std::string out;
    std::string err;
};

// Nowhere to show a window, the interpreter and the output limit as by default.
const Args quiet_environment{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "COMSPEC=", "TAMAREL_OUTPUT_LIMIT="};

// Where it starts, what it reads, and variables besides the display's.
struct Setting {
    fs::path cwd = {};
    // Written to a scratch file that becomes the program's standard input; empty means an input
    // that ends at once.
    std::string input = {};
    Args env = {};
};

// argv[0] is the program path. setting.env entries come after the quiet ones, and standard error
// goes to a scratch file. Standard output is read to its end before the 30 s wait, so the child
// never blocks on a full pipe. `scratch` lives until return, so the error file can still be read.
Outcome run_tamarel(const fs::path& program, const Args& args, const Setting& setting = {}) {
    TempDir scratch;
    Args argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::ChildOptions options;
    options.env = quiet_environment;
    options.env.insert(options.env.end(), setting.env.begin(), setting.env.end());
    options.cwd = setting.cwd;
    options.input = test_support::Stream::file(scratch.write("in", setting.input));
    options.error = test_support::Stream::file(scratch.path() / "err");
    test_support::ChildProcess child(argv, options);
    Outcome outcome;
    outcome.out = child.read_rest();
    outcome.status = child.wait(std::chrono::seconds(30));
    outcome.err = read_file(scratch.path() / "err");
    return outcome;
}

// The browser as built, in the build's bin folder.
const fs::path built = fs::path(TAMAREL_BIN_DIR) / "Tamarel";

TEST(CommandLine, TheBuiltProgramAnswersWithoutADisplay) {
    // Without a display and without options it refuses with status 1, and the message goes only to
    // standard error.
    const Outcome none = run_tamarel(built, {});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err,
              "Tamarel: needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); see --help\n");

    const Outcome help = run_tamarel(built, {"some-file", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage_text);
    EXPECT_EQ(help.err, "");
    // The usage text has to mention every option and the run statuses 125, 124, 123 and 128+N that
    // the --run tests check.
    for (const char* said : {"--list", "--run NAME", "--help", "--version", "125", "124", "123", "128+N"})
        EXPECT_NE(help.out.find(said), std::string::npos) << said;

    const Outcome version = run_tamarel(built, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("Tamarel [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << version.out;

    for (const std::string bad : {"--bogus", "-x", "--list=here"}) {
        SCOPED_TRACE(bad);
        // An unknown option is refused even behind a valid --list, with status 2 and the usage
        // text after the message.
        const Outcome refused = run_tamarel(built, {"--list", bad});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "Tamarel: " + bad + ": unknown option\n" + usage_text);
    }
    const Outcome no_name = run_tamarel(built, {"--run"});
    EXPECT_EQ(no_name.status, 2);
    EXPECT_EQ(no_name.err, std::string("Tamarel: --run: needs the NAME of an example\n") + usage_text);
}

using CommandLineList = BrowserTest;

TEST_F(CommandLineList, ListPrintsWhatTheWindowListsForItsProgramFolderWhereverItStarts) {
    // Only names ending ".exe" in any case, not hidden, and not the program's own name are
    // expected; a directory and a dangling link are also left out. "elsewhere.exe" sits in the
    // starting folder.
    for (const char* name : {"zeta.exe", "Alpha.exe", "beta.EXE", "TAMAREL.EXE", ".hidden.exe", "notes.txt",
                             "a;b $(x).exe", "caf\xE9.exe"})
        write_example(examples.path() / name, "true");
    fs::create_directory(examples.path() / "dir.exe");
    fs::create_symlink(examples.path() / "missing", examples.path() / "dangling.exe");
    write_example(start.path() / "elsewhere.exe", "true");
    // The program file beside them, as an install has it.
    fs::copy_file(built, examples.path() / "Tamarel");

    // Started with `start` as its working folder, so the list has to come from the program's own
    // folder, not from where it runs.
    const Outcome listed = run_tamarel(examples.path() / "Tamarel", {"--list"}, {start.path()});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    use_examples();
    std::string expected;
    for (const std::string& name : items()) expected += name + "\n";
    EXPECT_EQ(listed.out, expected);
    // The expected order ignores case: "a;b", "Alpha", "beta", then the rest; a name with shell
    // characters stays as it is.
    EXPECT_EQ(listed.out, "a;b $(x).exe\nAlpha.exe\nbeta.EXE\ncaf\xE9.exe\nzeta.exe\n");
}

// ---- --run: a listed example of the program folder, run from a terminal without a display

// A program folder as an install has it: the browser, the filter and the run helper, with the
// test's examples beside them.
class CommandLineRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The same file where the file system allows it: the browser is large.
        std::error_code not_linked;
        // The error_code overload does not throw; if the link cannot be made, for instance across
        // file systems, a copy is made instead.
        fs::create_hard_link(built, folder.path() / "Tamarel", not_linked);
        if (not_linked) fs::copy_file(built, folder.path() / "Tamarel");
        add_nulstrip(folder.path());
        add_run_helper(folder.path());
    }

    // `Tamarel --run NAME ARGUMENTS...`, started from another folder.
    Outcome run(const std::string& name, const Args& arguments = {}, const std::string& input = {},
                const Args& env = {}) {
        Args args{"--run", name};
        args.insert(args.end(), arguments.begin(), arguments.end());
        // The working folder is always `start`, so finding the example cannot depend on the
        // current directory.
        return run_tamarel(folder.path() / "Tamarel", args, {start.path(), input, env});
    }
    // The capture file is made in the program folder, not in the folder the run started from.
    std::string capture() const { return read_file(folder.path() / "Std~"); }

    TempDir folder;
    TempDir start;
};

// From the cases: zero bytes are dropped and LF becomes CR LF on standard output, while standard
// error passes through unchanged, zero byte and all. The example's exit code or 128 + signal
// becomes the status. Arguments arrive word for word without shell expansion, and standard input
// is passed on.
TEST_F(CommandLineRun, TheCaptureFileGoesToStandardOutputAndTheExamplesEndToTheStatus) {
    struct Case {
        std::string script;
        Args arguments;
        std::string input;
        std::string out;                 // the capture file's bytes: zero bytes dropped, lines ended in CR LF
        std::optional<std::string> err;  // none: the interpreter's own words on a signal
        int status;
    };
    const std::vector<Case> cases{
        {R"(printf 'a\000b\nc\000'; printf 'oops\000\n' >&2)", {}, "", "ab\r\nc", std::string("oops\0\n", 6), 0},
        {"echo out; exit 3", {}, "", "out\r\n", "", 3},
        {"echo before; kill -USR1 $$; echo after", {}, "", "before\r\n", std::nullopt, 128 + SIGUSR1},
        {R"(printf '[%s]' "$@")", {"a b", "$HOME", "-v", "", "*", "it's"}, "", "[a b][$HOME][-v][][*][it's]", "", 0},
        {R"(read line; echo "got $line"; read more || echo end)", {}, "hello\n", "got hello\r\nend\r\n", "", 0},
    };
    // Named so that the first two stand at the window's built-in positions.
    for (std::size_t i = 0; i < cases.size(); ++i)
        write_example(folder.path() / (std::to_string(i) + "_case.exe"), cases[i].script);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.script);
        const Outcome outcome = run(std::to_string(i) + "_case.exe", c.arguments, c.input);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.out, capture()) << "the run's capture file, as the window shows it";
        // The signal case leaves the error text unchecked: that message is the shell's own
        // wording.
        if (c.err) {
            EXPECT_EQ(outcome.err, *c.err);
        }
        EXPECT_EQ(outcome.status, c.status);
    }
}

TEST_F(CommandLineRun, RunsTheBundledProgramAtTheFirstPositionAsItIs) {
    const std::string name = "0_accumulator.exe";
    // The bundled program is copied in beside the browser so that --run can find it.
    fs::copy_file(fs::path(TAMAREL_BIN_DIR) / name, folder.path() / name);
    test_support::ChildOptions options;
    options.input = test_support::Stream::file("/dev/null");
    test_support::ChildProcess direct({(folder.path() / name).string()}, options);
    std::string expected;
    // The expected text is the program's own output, run directly with /dev/null as input, with
    // every LF turned into CR LF.
    for (const char c : direct.read_rest()) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_EQ(direct.wait(), 0);
    ASSERT_FALSE(expected.empty());

    const Outcome outcome = run(name);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(CommandLineRun, ANameThatIsNotListedRunsNothing) {
    const std::string ran = folder / "ran";
    // Each script writes `ran` if it is ever run, so the check after each name shows whether
    // anything started.
    for (const char* name : {"listed.exe", ".hidden.exe", "tamarel.exe", "notes.txt"})
        write_example(folder.path() / name, "echo ran > '" + ran + "'");
    write_example(start.path() / "elsewhere.exe", "echo ran > '" + ran + "'");
    fs::create_directory(folder.path() / "sub");
    write_example(folder.path() / "sub" / "deep.exe", "echo ran > '" + ran + "'");
    // From these names: the unlisted, hidden or own-name examples, a name differing only in case,
    // any path form ("./", "sub/", "../folder/"), a file in the starting folder, the helper tools
    // and an empty name are all refused.
    for (const std::string& name : std::vector<std::string>{
             "nope.exe", ".hidden.exe", "tamarel.exe", "notes.txt", "Tamarel", "nulstrip", "LISTED.EXE", "./listed.exe",
             "sub/deep.exe", "elsewhere.exe", "../" + folder.path().filename().string() + "/listed.exe", ""}) {
        SCOPED_TRACE(name);
        const Outcome outcome = run(name);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Tamarel: " + name + ": no such example (--list shows them)\n");
        EXPECT_FALSE(fs::exists(ran));
        // A refused name must not even create the capture file.
        EXPECT_FALSE(fs::exists(folder.path() / "Std~"));
    }
}

// From the cases: a capture file that cannot be made, including when a link stands in its place,
// gives 125. Passing the output limit on the capture or the error stream gives 124, and "1K" is
// accepted as a limit. A failing filter gives 123, and an example that cannot be run gives 126.
TEST_F(CommandLineRun, ARunThatGoesWrongOutsideTheExampleSaysSoInItsStatus) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::string script;
        Args env;
        int status;
        std::size_t most_out;  // standard output holds the capture file, at most this much
        std::string err_holds;
    };
    const fs::path dir = folder.path();
    const fs::path elsewhere = start.path() / "elsewhere";
    // Ignores the broken pipe, so that only a stop ends it.
    const std::string endless = "trap '' PIPE; while :; do echo 0123456789; done";
    const std::vector<Case> cases{
        {"the capture file cannot be made", [&] { fs::create_directory(dir / "Std~"); }, "echo hi", {}, 125, 0, "Std~"},
        {"a link stands for the capture file (the redirection follows it; we never read through it)",
         [&] { fs::create_symlink(elsewhere, dir / "Std~"); },
         "echo hi",
         {},
         125,
         0,
         ""},
        {"the capture file passes the limit", [] {}, endless, {"TAMAREL_OUTPUT_LIMIT=1000"}, 124, 1000, ""},
        {"the error stream passes the limit",
         [] {},
         "while :; do echo 0123456789 >&2; done",
         {"TAMAREL_OUTPUT_LIMIT=1K"},
         124,
         0,
         "0123456789\n"},
        {"the filter fails",
         [&] {
             fs::remove(dir / "nulstrip");
             write_example(dir / "nulstrip", "cat >/dev/null; echo 'cannot write' >&2; exit 4");
         },
         "echo hi",
         {},
         123,
         0,
         "cannot write"},
        {"the example cannot be started",
         [&] { fs::permissions(dir / "x.exe", fs::perms::owner_read); },
         "echo hi",
         {},
         126,
         0,
         "Permission denied"},
    };
    // Gone, or ended and left to a parent that does not collect it.
    const auto ended = [](const std::string& pid) {
        // An empty read means /proc has no such process; ") Z " is the zombie state right after
        // the command name's closing parenthesis.
        const std::string stat = read_file("/proc/" + pid + "/stat");
        return stat.empty() || stat.find(") Z ") != std::string::npos;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each script first writes its shell's pid to `pid`, so the test can check the example has
        // ended.
        write_example(dir / "x.exe", "echo $$ > pid; " + c.script);
        c.arrange();
        const Outcome outcome = run("x.exe", {}, {}, c.env);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_LE(outcome.out.size(), c.most_out);
        // The capture is compared only when output was allowed, since in the link case reading
        // Std~ would follow the link.
        if (c.most_out != 0) {
            EXPECT_EQ(outcome.out, capture());
        }
        // Even when the example floods standard error, the browser's standard error stays within
        // 1024 bytes.
        EXPECT_LE(outcome.err.size(), 1024u);
        EXPECT_NE(outcome.err.find(c.err_holds), std::string::npos) << outcome.err;
        // A stopped run leaves nothing running.
        const std::string example = read_file(dir / "pid");
        if (!example.empty()) {
            const std::string pid = example.substr(0, example.find('\n'));
            // Polls up to 100 times at 50 ms, about 5 s, before calling the example left running.
            for (int i = 0; i < 100 && !ended(pid); ++i) ::usleep(50000);
            EXPECT_TRUE(ended(pid)) << "the example is still running";
            // A leftover example is killed so it cannot disturb the next case.
            if (!ended(pid)) ::kill(std::stoi(pid), SIGKILL);
        }
        fs::remove(dir / "pid");
        // Back as it was for the next case.
        fs::remove_all(dir / "Std~");
        fs::remove(elsewhere);
        fs::remove(dir / "x.exe");
        fs::remove(dir / "nulstrip");
        add_nulstrip(dir);
    }
}

TEST_F(CommandLineRun, OutputArrivesWhileTheExampleStillRuns) {
    test_support::Watchdog watchdog("--run of an example that waits", std::chrono::seconds(60));
    add_compiled_example(folder.path(), "wait_for_go", "wait_for_go.exe");
    test_support::ChildOptions options;
    options.env = quiet_environment;
    options.cwd = start.path();
    options.input = test_support::Stream::file("/dev/null");
    test_support::ChildProcess child({(folder.path() / "Tamarel").string(), "--run", "wait_for_go.exe"}, options);
    // The example waits for "go" at most 20 s, and writes its second line only then.
    EXPECT_EQ(child.line(std::chrono::seconds(20)), "first\r");
    // Creating `go` lets the example write its second line and exit.
    write_file(folder.path() / "go", "");
    EXPECT_EQ(child.read_rest(), "second\r\n");
    EXPECT_EQ(child.wait(), 0);
}

// A reader that goes away (`| head`) ends the run, as it ends any command that writes to it, and
// not only at the output limit.
TEST_F(CommandLineRun, AReaderThatGoesAwayStopsTheRun) {
    test_support::Watchdog watchdog("--run into a reader that goes away", std::chrono::seconds(60));
    write_example(folder.path() / "endless.exe", "echo $$ > pid; trap '' PIPE; while :; do echo 0123456789; done");
    test_support::ChildOptions options;
    options.env = quiet_environment;
    options.cwd = start.path();
    options.input = test_support::Stream::file("/dev/null");
    // `$0` is the program path, passed as the word after the script. The browser's status is
    // written to `status` in `start`, its working folder. The pipeline's own status is that of
    // head.
    test_support::ChildProcess pipeline(
        {"/bin/sh", "-c", "{ \"$0\" --run endless.exe; echo $? > status; } | head -c 25",
         (folder.path() / "Tamarel").string()},
        options);
    // 25 bytes are two "0123456789\r\n" lines of 12 bytes each, then one "0".
    EXPECT_EQ(pipeline.read_rest(), "0123456789\r\n0123456789\r\n0");
    EXPECT_EQ(pipeline.wait(), 0);
    // The browser ends with 128 + SIGPIPE, as a command killed by a broken pipe would.
    EXPECT_EQ(read_file(start.path() / "status"), std::to_string(128 + SIGPIPE) + "\n")
        << "as a broken pipe ends a command";
    const std::string example = read_file(folder.path() / "pid");
    ASSERT_FALSE(example.empty());
    const std::string stat_file = "/proc/" + example.substr(0, example.find('\n')) + "/stat";
    const auto ended = [&] {
        const std::string stat = read_file(stat_file);
        return stat.empty() || stat.find(") Z ") != std::string::npos;
    };
    // Up to about 5 s for the example to be gone or a zombie.
    for (int i = 0; i < 100 && !ended(); ++i) ::usleep(50000);
    EXPECT_TRUE(ended()) << "the example is still running";
}

// Running processes of `group` other than `leader`.
std::vector<pid_t> group_members(pid_t group, pid_t leader) {
    std::vector<pid_t> members;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        // Only numeric /proc entries are processes.
        if (pid.empty() || pid[0] < '0' || pid[0] > '9') continue;
        const std::string stat = read_file(entry.path() / "stat");
        // Fields are parsed after the last ')', because the command name in parentheses may itself
        // hold spaces or parentheses.
        const std::size_t close = stat.rfind(')');
        char state = 0;
        long parent = 0, pgrp = 0;
        // state, parent and process group follow the name; zombies ('Z') and dead ('X') entries
        // are not counted as running, and neither is `leader`.
        if (close != std::string::npos &&
            std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 && pgrp == group &&
            state != 'Z' && state != 'X' && std::stol(pid) != leader)
            members.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    return members;
}

// Ctrl+C typed at a real terminal: the terminal's foreground group (the browser and the run) gets
// SIGINT; the example dies of it, and the browser stays to say so. A session leader stands in for
// the shell, so that its end sends nobody a hangup that would hide a process left behind.
TEST_F(CommandLineRun, CtrlCAtTheTerminalEndsTheExampleAndTheBrowserReportsIt) {
    test_support::Watchdog watchdog("--run stopped with Ctrl+C", std::chrono::seconds(60));
    write_example(folder.path() / "loop.exe", "echo $$ > pid; echo ready; while :; do sleep 0.1; done");

    // Everything the child needs is made before the fork: after it only plain system calls.
    const std::string program = (folder.path() / "Tamarel").string();
    const std::string start_dir = start.str();
    std::vector<std::string> env_texts;
    // Entries named in quiet_environment are dropped by prefix, so the browser runs with those
    // variables unset rather than empty.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool dropped = false;
        for (const std::string& name : quiet_environment) dropped = dropped || text.rfind(name, 0) == 0;
        if (!dropped) env_texts.push_back(text);
    }
    std::vector<char*> env;
    for (std::string& text : env_texts) env.push_back(text.data());
    env.push_back(nullptr);
    std::string run = "--run", name = "loop.exe";
    std::string program_arg = program;
    char* argv[] = {program_arg.data(), run.data(), name.data(), nullptr};
    // `report` carries the browser's wait status from the leader to the test; the leader reads
    // `hold` until the test closes its write end. O_CLOEXEC keeps both out of the browser and
    // everything it starts.
    int report[2], hold[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);

    int terminal = -1;
    // forkpty makes the child a session leader with the pty as its controlling terminal;
    // `terminal` is the parent's master side.
    const pid_t leader = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        // The session leader: runs the browser in its own foreground group, as a shell without job
        // control does, tells how it ended, and stays until the test lets it go.
        ::close(report[0]);
        ::close(hold[1]);
        ::signal(SIGINT, SIG_IGN);
        // The browser stays in the leader's process group, the terminal's foreground group, so
        // Ctrl+C reaches it and everything it starts.
        const pid_t browser = ::fork();
        if (browser == 0) {
            ::signal(SIGINT, SIG_DFL);
            // The default SIGINT is restored first, because an ignored signal stays ignored across
            // execve; if chdir or execve fails the child exits 127.
            if (::chdir(start_dir.c_str()) == 0) ::execve(argv[0], argv, env.data());
            ::_exit(127);
        }
        int status = -1;
        // Retries on EINTR, so the reported status is the real one.
        while (::waitpid(browser, &status, 0) < 0 && errno == EINTR) {}
        if (::write(report[1], &status, sizeof status) != sizeof status) ::_exit(1);
        char byte;
        while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {}
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(hold[0]);
    // Closing hold[1] gives the leader end of file, so it exits and is then reaped.
    const auto release_leader = [&] {
        ::close(hold[1]);
        int ignored;
        while (::waitpid(leader, &ignored, 0) < 0 && errno == EINTR) {}
        ::close(terminal);
        ::close(report[0]);
    };

    // What the terminal shows, until `text` appears or 20 s pass.
    std::string shown;
    // Polls in 100 ms slices; a read of zero or less means the terminal closed, and the loop gives
    // up early.
    const auto wait_for = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shown.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char chunk[256];
            const ssize_t got = ::read(terminal, chunk, sizeof chunk);
            if (got <= 0) break;
            shown.append(chunk, static_cast<std::size_t>(got));
        }
        return shown.find(text) != std::string::npos;
    };
    if (!wait_for("ready")) {
        ::kill(-leader, SIGKILL);
        release_leader();
        FAIL() << "the example's first line never reached the terminal: " << shown;
    }
    const pid_t example = std::stoi(read_file(folder.path() / "pid"));
    // Writing 0x03 to the master side lets the terminal turn it into SIGINT for its foreground
    // group.
    ASSERT_EQ(::write(terminal, "\x03", 1), 1);

    int status = -1;
    pollfd reported{report[0], POLLIN, 0};
    // Up to 20 s for the leader to report the browser's wait status.
    const bool ended = ::poll(&reported, 1, 20000) == 1 && ::read(report[0], &status, sizeof status) == sizeof status;
    if (!ended) ::kill(-leader, SIGKILL);
    EXPECT_TRUE(ended) << "the browser did not end after Ctrl+C: " << shown;
    // The browser must exit normally with 128 + SIGINT rather than die of the signal itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << "wait status " << status;
    // The example, the filter, the helper and the interpreter are gone with it.
    std::vector<pid_t> left = group_members(leader, leader);
    for (int i = 0; i < 100 && !left.empty(); ++i) {
        ::usleep(50000);
        left = group_members(leader, leader);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the run are left";
    const std::string example_stat = read_file("/proc/" + std::to_string(example) + "/stat");
    EXPECT_TRUE(example_stat.empty() || example_stat.find(") Z ") != std::string::npos)
        << "the example is still running: " << example_stat;
    // Leftovers are killed, so the test does not leave processes behind.
    for (const pid_t pid : left) ::kill(pid, SIGKILL);
    release_leader();
}

}  // namespace
}  // namespace tamarel_test
