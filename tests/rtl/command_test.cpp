/*
 * Tests how the library runs commands. CommandInterpreter picks the shell from COMSPEC or from a
 * search of PATH, RunCommand hands a command text to that shell after "-c", the quoting helpers
 * write a word in each path convention's form, and CommandProcess starts a command and exposes its
 * process group, error pipe and helper pipes before collecting it. Each test sets the environment,
 * the current directory and the convention through scope objects that restore them when they end,
 * and writes its scripts into a temporary directory. Many tests finish by checking that the test
 * process has no child left uncollected.
 */
#include "rtl/Command.h"

#include "rtl/Convention.h"
#include "test_support/current_dir_scope.h"
#include "test_support/env_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test_support::CurrentDirScope;
using test_support::EnvScope;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Returns the first of two usual shell locations that we may execute, or the bare name "sh" if
// neither is usable. Tests that set COMSPEC to this get a real shell even when the PATH they set
// holds none.
std::string host_sh() {
    for (const char* candidate : {"/bin/sh", "/usr/bin/sh"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return "sh";
}

// Prefixes the body with an interpreter line and gives mode 0755, so the file runs directly by
// name or path; an empty body gives a script that just exits 0.
void write_script(const std::string& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body, std::filesystem::perms{0755});
}

// waitpid(-1, WNOHANG) fails with ECHILD only when the test process has no child at all. A child
// still running makes it return 0, and an ended child not yet collected makes it return that pid,
// so either case gives false.
bool no_child_left() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// A set, non-empty COMSPEC is returned word for word, space included, not split at the blank.
TEST(CommandInterpreter, HonoursComspec) {
    EnvScope comspec("COMSPEC", "/opt/my shell");
    EXPECT_EQ(rtl::CommandInterpreter(), "/opt/my shell");
}

// The search must pass over several PATH entries: an empty entry, a directory without sh, an sh
// that is not executable, and a directory named sh. The first executable sh wins, so later/sh is
// never reached. The entry for good ends in a slash, yet the result has no doubled slash.
TEST(CommandInterpreter, SearchesShAlongPathSkippingWhatIsNoProgram) {
    TempDir temp;
    for (const char* d : {"empty", "plain", "dir", "good", "later"}) std::filesystem::create_directory(temp / d);
    write_file(temp / "plain/sh", "not a program", std::filesystem::perms{0644});
    std::filesystem::create_directory(temp / "dir/sh");
    write_script(temp / "good/sh", "");
    write_script(temp / "later/sh", "");
    EnvScope comspec("COMSPEC", "");  // set but empty: not taken
    {
        EnvScope path("PATH", ":" + (temp / "empty") + "::" + (temp / "plain") + ":" + (temp / "dir") + ":" +
                                  (temp / "good") + "/:" + (temp / "later"));
        EXPECT_EQ(rtl::CommandInterpreter(), temp / "good/sh");
    }
    {
        // The only entry holds no sh, so nothing is found and the result is the empty string.
        EnvScope path("PATH", temp / "empty");
        EXPECT_EQ(rtl::CommandInterpreter(), "");
    }
    {
        // An unset PATH likewise gives the empty string, with no built-in default search list.
        EnvScope path("PATH", std::nullopt);
        EXPECT_EQ(rtl::CommandInterpreter(), "");
    }
}

// With COMSPEC unset, the shell comes from PATH. "kill -9 $$" kills the shell itself, and a death
// by signal n is reported as 128 + n, here 137.
TEST(RunCommand, ReturnsTheInterpretersExitStatus) {
    EnvScope comspec("COMSPEC", std::nullopt);
    EXPECT_EQ(rtl::RunCommand("exit 0"), 0);
    EXPECT_EQ(rtl::RunCommand("exit 3"), 3);
    EXPECT_EQ(rtl::RunCommand("kill -9 $$"), 128 + 9);
    EXPECT_TRUE(no_child_left());
}

TEST(RunCommand, HandsTheCommandToComspecWithItsSwitch) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    // The fake shell writes each argument it got in brackets to "args" (in temp, the current
    // directory) and exits 5. That shows the switch and the command text arrive as exactly two
    // arguments, the text unsplit, and that the script's own exit code is what RunCommand returns.
    write_script(temp / "fake-interpreter", "printf '[%s]' \"$@\" > args\nexit 5\n");
    EnvScope comspec("COMSPEC", temp / "fake-interpreter");
    EXPECT_EQ(rtl::RunCommand("alpha.exe | nulstrip > Std~"), 5);
    EXPECT_EQ(read_file(temp / "args"), "[-c][alpha.exe | nulstrip > Std~]");
}

// Three ways of having no usable shell: a missing file, a file without execute permission, and no
// sh anywhere on PATH. Each makes RunCommand return -1, and the final check shows that nothing
// started for these attempts was left uncollected.
TEST(RunCommand, FailsWithoutAnInterpreterAndLeavesNoChild) {
    TempDir temp;
    {
        EnvScope comspec("COMSPEC", temp / "no-such-shell");
        EXPECT_EQ(rtl::RunCommand("exit 0"), -1);
    }
    {
        write_file(temp / "not-executable", "#!/bin/sh\n", std::filesystem::perms{0644});
        EnvScope comspec("COMSPEC", temp / "not-executable");
        EXPECT_EQ(rtl::RunCommand("exit 0"), -1);
    }
    {
        EnvScope comspec("COMSPEC", std::nullopt);
        EnvScope path("PATH", temp.path());
        EXPECT_EQ(rtl::RunCommand("exit 0"), -1);
    }
    EXPECT_TRUE(no_child_left());
}

// Found by bare name in the current directory before PATH, even with PATH unset.
TEST(RunCommand, FindsProgramsInTheCurrentDirectoryFirst) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    std::filesystem::create_directory(temp / "bin");
    write_script(temp / "x.exe", "echo current\n");
    write_script(temp / "bin/x.exe", "echo path\n");
    write_script(temp / "bin/only-on-path", "echo on path\n");
    EnvScope comspec("COMSPEC", host_sh());
    {
        // Our PATH gets temp/bin in front, and x.exe exists both there and in the current
        // directory. The current-directory copy is the one that runs, while a program that exists
        // only on PATH is still found.
        const char* old = std::getenv("PATH");
        EnvScope path("PATH", (temp / "bin") + ":" + (old ? old : ""));
        EXPECT_EQ(rtl::RunCommand("x.exe | cat > Std~"), 0);
        EXPECT_EQ(read_file(temp / "Std~"), "current\n");
        EXPECT_EQ(rtl::RunCommand("only-on-path > out"), 0);
        EXPECT_EQ(read_file(temp / "out"), "on path\n");
        // Our own PATH is left as it was.
        EXPECT_EQ(std::string(std::getenv("PATH")), (temp / "bin") + ":" + (old ? old : ""));
    }
    {
        // With PATH unset, the current directory is still searched.
        EnvScope path("PATH", std::nullopt);
        EXPECT_EQ(rtl::RunCommand("x.exe > out2"), 0);
        EXPECT_EQ(read_file(temp / "out2"), "current\n");
    }
}

TEST(RunCommand, GivesTheCommandDevNullAsStandardInput) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    EnvScope comspec("COMSPEC", std::nullopt);
    // Our own standard input becomes a pipe for a moment, which the command must not see.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A copy of our real standard input, restored through dup2 right after the command.
    const int saved = ::dup(0);
    ::dup2(fds[0], 0);
    const std::int32_t status = rtl::RunCommand("readlink /proc/self/fd/0 > where; cat > copied");
    ::dup2(saved, 0);
    ::close(saved);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(temp / "where"), "/dev/null\n");
    EXPECT_EQ(read_file(temp / "copied"), "");
}

// Posix wraps the word in single quotes and writes an embedded quote as '\'' (close, escaped
// quote, reopen). Windows wraps it in double quotes and doubles an embedded double quote. An empty
// word becomes a pair of quotes, so it still stands as one argument.
TEST(QuoteForInterpreter, WritesEachConventionsForm) {
    struct Case {
        rtl::PathConvention convention;
        std::string word, quoted;
    };
    const std::vector<Case> cases = {
        {rtl::PathConvention::Posix, "a b.exe", "'a b.exe'"},
        {rtl::PathConvention::Posix, "it's.exe", "'it'\\''s.exe'"},
        {rtl::PathConvention::Posix, "", "''"},
        {rtl::PathConvention::Windows, "a b.exe", "\"a b.exe\""},
        {rtl::PathConvention::Windows, "say\"x", "\"say\"\"x\""},
        {rtl::PathConvention::Windows, "", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        rtl::ConventionScope scope(c.convention);
        EXPECT_EQ(rtl::QuoteForInterpreter(c.word), c.quoted);
    }
}

// Every odd name runs exactly that program, and nothing the name might spell as shell code.
TEST(QuoteForInterpreter, MakesOddNamesRunExactlyThatFile) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    EnvScope comspec("COMSPEC", std::nullopt);
    std::filesystem::create_directory(temp / "victim");
    write_file(temp / "victim/keep", "");
    write_script(temp / "x", "echo x ran >> pwned\n");
    // The names hold shell separators, command substitutions, globs, a newline, a leading dash, a
    // tilde, a bang and blanks. Each script appends only its own index to "ran", so reading
    // exactly k shows that this file ran once and no other did. The script "x" would write the
    // marker file if $(x) or `x` were expanded, and victim/keep would be gone if the rm in the
    // first name ran.
    const std::vector<std::string> names = {
        "a;rm -rf victim;.exe", "$(x).exe", "`x`.exe",       "it's.exe",   "a b.exe",     "-x.exe",    "\"q\".exe",
        "back\\slash.exe",      "*.exe",    "new\nline.exe", "~tilde.exe", "a&b|c>d.exe", "!bang.exe", "x y;x",
    };
    for (std::size_t k = 0; k < names.size(); ++k)
        write_script(temp / names[k], "printf '%s' " + std::to_string(k) + " >> ran\n");
    for (std::size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k]);
        std::filesystem::remove(temp / "ran");
        EXPECT_EQ(rtl::RunCommand(rtl::QuoteForInterpreter(names[k])), 0);
        EXPECT_EQ(read_file(temp / "ran"), std::to_string(k));
    }
    EXPECT_TRUE(std::filesystem::exists(temp / "victim/keep"));
    EXPECT_FALSE(std::filesystem::exists(temp / "pwned"));
}

// Under Posix a bare name gets "./", so the shell runs the file in the current directory instead
// of searching PATH, and a leading - or + is no longer an option. Quotes are added for names with
// a blank or a quote, with the "./" inside them, but not for alpha.exe. Windows leaves a name as
// it is unless it needs quoting.
TEST(LocalProgramWord, NamesTheFileOfTheCurrentFolderUnderPosixAndLeavesWindowsAsItWas) {
    struct Case {
        rtl::PathConvention convention;
        std::string name, word;
    };
    const std::vector<Case> cases = {
        {rtl::PathConvention::Posix, "alpha.exe", "./alpha.exe"},
        {rtl::PathConvention::Posix, "-x.exe", "./-x.exe"},
        {rtl::PathConvention::Posix, "+x.exe", "./+x.exe"},
        {rtl::PathConvention::Posix, "a b.exe", "'./a b.exe'"},
        {rtl::PathConvention::Posix, "it's.exe", "'./it'\\''s.exe'"},
        {rtl::PathConvention::Windows, "alpha.exe", "alpha.exe"},
        {rtl::PathConvention::Windows, "-x.exe", "-x.exe"},
        {rtl::PathConvention::Windows, "a b.exe", "\"a b.exe\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rtl::ConventionScope scope(c.convention);
        EXPECT_EQ(rtl::LocalProgramWord(c.name), c.word);
    }
}

// The command's PATH: the current folder, ours, then the folder given last, joined by the
// convention's separator.
TEST(RunCommand, SearchesTheGivenFolderAfterPath) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    for (const char* d : {"path", "last"}) std::filesystem::create_directory(temp / d);
    write_script(temp / "last/tool", "echo last\n");
    write_script(temp / "last/both", "echo last\n");
    write_script(temp / "path/both", "echo path\n");
    EnvScope comspec("COMSPEC", host_sh());
    const char* old = std::getenv("PATH");
    EnvScope path("PATH", (temp / "path") + ":" + (old ? old : ""));
    // "tool" exists only in the given folder, so it is found there last. "both" exists in
    // temp/path and in the given folder, and temp/path wins. The echoed PATH shows "." first, then
    // our PATH, then the given folder.
    EXPECT_EQ(rtl::RunCommand("tool > out; both >> out; echo \"$PATH\" >> out", temp / "last"), 0);
    EXPECT_EQ(read_file(temp / "out"),
              "last\npath\n.:" + (temp / "path") + ":" + (old ? old : "") + ":" + (temp / "last") + "\n");
}

TEST(RunCommand, JoinsTheCommandsPathWithTheConventionsSeparator) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    write_script(temp / "fake-interpreter", "printf '%s' \"$PATH\" > path_seen\n");
    EnvScope comspec("COMSPEC", temp / "fake-interpreter");
    rtl::ConventionScope windows(rtl::PathConvention::Windows);
    EnvScope path("PATH", "C:\\tools;D:\\bin");
    // Under the Windows convention the parts are joined with ';', and the given folder is appended
    // as it stands, trailing backslash included. The fake shell exits 0 after recording PATH.
    EXPECT_EQ(rtl::RunCommand("x", "E:\\Tamarel\\"), 0);
    EXPECT_EQ(read_file(temp / "path_seen"), ".;C:\\tools;D:\\bin;E:\\Tamarel\\");
}

TEST(CommandProcess, StopsTheWholeGroupAndCollectsTheInterpreter) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    EnvScope comspec("COMSPEC", std::nullopt);
    rtl::CommandProcess process;
    // The command puts one sleep in the background and records its pid. The loop below waits up to
    // 200 × 10 ms = 2 s for that file to appear.
    ASSERT_TRUE(process.Start("sleep 30 & echo $! > child; sleep 30"));
    ASSERT_GE(process.ExitDescriptor(), 0);
    EXPECT_FALSE(process.Finished());
    for (int i = 0; i < 200 && read_file(temp / "child").empty(); ++i) ::usleep(10000);
    const pid_t child = std::stoi(read_file(temp / "child"));
    // The background sleep is in Group(), so SIGKILL to the group ends both sleeps and the shell.
    // Wait then reports 128 + 9 and collects the shell, which the final check confirms.
    EXPECT_EQ(::getpgid(child), process.Group()) << "what the command starts is in its group";
    process.SignalGroup(SIGKILL);
    EXPECT_EQ(process.Wait(), 128 + SIGKILL);
    EXPECT_TRUE(process.Finished());
    EXPECT_TRUE(no_child_left());
}

// Waits (a minute at most) for the command to end, reading its error stream meanwhile.
std::string finish(rtl::CommandProcess& process) {
    // Polls up to 6000 × 10 ms = 60 s, reading the error pipe on each turn so that it does not
    // fill while the command still writes. After Wait, it reads until ReadErrors returns empty to
    // gather whatever was left in the pipe.
    std::string errors;
    for (int i = 0; i < 6000 && !process.Finished(); ++i) {
        errors += process.ReadErrors();
        ::usleep(10000);
    }
    if (!process.Finished()) {
        process.SignalGroup(SIGKILL);
        ADD_FAILURE() << "the command did not end";
    }
    process.Wait();
    for (std::string piece; !(piece = process.ReadErrors()).empty();) errors += piece;
    return errors;
}

TEST(CommandProcess, PipesTheErrorStreamWhenAskedAndOnlyThen) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    EnvScope comspec("COMSPEC", std::nullopt);
    rtl::CommandProcess process;
    rtl::CommandOptions options;
    options.pipe_errors = true;
    // Only standard error goes to the pipe, so "out" is absent and the errors begin with "oops\n".
    // The shell's own not-found message names the missing command.
    ASSERT_TRUE(process.Start("echo out; echo oops >&2; no-such-command-here", options));
    ASSERT_GE(process.ErrorDescriptor(), 0);
    const std::string errors = finish(process);
    EXPECT_EQ(errors.rfind("oops\n", 0), 0u) << errors;
    EXPECT_NE(errors.find("no-such-command-here"), std::string::npos) << errors;
    EXPECT_TRUE(process.ErrorsEnded());
    EXPECT_EQ(process.ExampleEnd(), rtl::ExampleStatus{}) << "no helper pipes, no report";

    // The same object is started again without pipe_errors. ErrorDescriptor is then -1, and the
    // command's descriptor 2 is the same file as ours.
    ASSERT_TRUE(process.Start("readlink /proc/self/fd/2 > where"));
    EXPECT_EQ(process.ErrorDescriptor(), -1);
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_EQ(read_file(temp / "where"), std::filesystem::read_symlink("/proc/self/fd/2").string() + "\n") << "ours";
    EXPECT_TRUE(no_child_left());
}

// The helper's descriptors are named in the command's environment and open there; variables of
// that name that we inherited never reach it.
TEST(CommandProcess, HandsTheRunHelperItsPipes) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    EnvScope comspec("COMSPEC", std::nullopt);
    // Inherited values "1" and "0" under the helper variable names. The first run shows they are
    // removed, since ${var-none} prints "none" only when the variable is unset.
    EnvScope status_fd(rtl::RunStatusFdVariable, "1");
    EnvScope watch_fd(rtl::RunWatchFdVariable, "0");
    const std::string probe = "printf '%s %s' \"${" + std::string(rtl::RunStatusFdVariable) + "-none}\" \"${" +
                              rtl::RunWatchFdVariable + "-none}\" > names; ";
    rtl::CommandProcess process;
    ASSERT_TRUE(process.Start(probe));
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_EQ(read_file(temp / "names"), "none none");

    rtl::CommandOptions options;
    options.helper_pipes = true;
    // 768 is a wait status of 3 << 8, which is an exit with code 3, and ExampleEnd decodes it
    // below as exited with 3.
    const std::string report = "printf 'wait %d\\n' 768 >&$" + std::string(rtl::RunStatusFdVariable) + "; ";
    // The watchdog's read end: it ends (reads nothing) only once we are gone, so it is not ready now.
    const std::string watch = "timeout 0.2 cat <&$" + std::string(rtl::RunWatchFdVariable) + "; echo $? > watched";
    ASSERT_TRUE(process.Start(probe + report + watch, options));
    EXPECT_EQ(process.Wait(), 0);
    const std::string names = read_file(temp / "names");
    EXPECT_NE(names, "none none");
    EXPECT_NE(names, "1 0");
    // 124 is the status timeout gives when it had to stop cat, so in 0.2 s cat saw neither data
    // nor end of file on the watchdog's descriptor.
    EXPECT_EQ(read_file(temp / "watched"), "124\n") << "cat read the end of the watchdog";
    EXPECT_EQ(process.ExampleEnd(), (rtl::ExampleStatus{rtl::ExampleStatus::Kind::exited, 3, 0, false}));
    EXPECT_TRUE(no_child_left());
}

TEST(CommandProcess, LimitsTheSizeOfEveryFileTheCommandWrites) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    EnvScope comspec("COMSPEC", std::nullopt);
    rtl::CommandProcess process;
    rtl::CommandOptions options;
    // The command's writes stop at 10000 bytes, where the shell is killed by SIGXFSZ and Wait
    // reports 128 + SIGXFSZ. The second run, without the option, writes all 100000 bytes, showing
    // the limit was set for the command only.
    options.file_size_limit = 10000;
    ASSERT_TRUE(process.Start("head -c 100000 /dev/zero > big", options));
    EXPECT_EQ(process.Wait(), 128 + SIGXFSZ);
    EXPECT_EQ(std::filesystem::file_size(temp / "big"), 10000u);
    // Our own limit is as it was.
    ASSERT_TRUE(process.Start("head -c 100000 /dev/zero > big"));
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_EQ(std::filesystem::file_size(temp / "big"), 100000u);
}

// Without a group of its own the command is in ours, as a shell's foreground command is, and
// what it started (a grandchild here) is still found and stopped through it; the run helper gets
// its status pipe but no watchdog, whose end would stop our group.
TEST(CommandProcess, StaysInOurGroupWhenAskedAndStillStopsWhatItStarted) {
    TempDir temp;
    CurrentDirScope enter(temp.path());
    EnvScope comspec("COMSPEC", std::nullopt);
    rtl::CommandProcess process;
    rtl::CommandOptions options;
    options.own_group = false;
    options.helper_pipes = true;
    const std::string names = "printf '%s %s' \"${" + std::string(rtl::RunStatusFdVariable) + "-none}\" \"${" +
                              rtl::RunWatchFdVariable + "-none}\" > names; ";
    // The subshell runs sh -c as its own child, a grandchild of the shell, because "; true"
    // follows it. That sh writes its pid and then becomes sleep, so the recorded pid is the
    // sleeping process.
    ASSERT_TRUE(process.Start(names + "(sh -c 'echo $$ > grandchild; exec sleep 30'; true) & sleep 30", options));
    for (int i = 0; i < 500 && read_file(temp / "grandchild").empty(); ++i) ::usleep(10000);
    const pid_t grandchild = std::stoi(read_file(temp / "grandchild"));
    // With own_group false, both the grandchild and the command share the test's process group.
    EXPECT_EQ(::getpgid(grandchild), ::getpgrp());
    EXPECT_EQ(::getpgid(process.Group()), ::getpgrp());
    const std::string given = read_file(temp / "names");
    // The status variable is set and the watch variable is not, as the comment above the test
    // states.
    EXPECT_NE(given.rfind("none ", 0), 0u) << given;
    EXPECT_EQ(given.substr(given.find(' ')), " none");
    EXPECT_TRUE(process.GroupAlive());
    process.ExampleEnd();
    // ExampleEnd is polled once here; the report has not ended because the command still holds the
    // status pipe open.
    EXPECT_FALSE(process.ReportEnded()) << "the command holds the status pipe";

    // The test process survives this, so the group signal reaches the command and what it started
    // without signalling our whole process group.
    process.SignalGroup(SIGKILL);
    EXPECT_EQ(process.Wait(), 128 + SIGKILL);
    // Gone, or ended and left to a parent that does not collect it.
    const auto ended = [&] {
        const std::string stat = read_file("/proc/" + std::to_string(grandchild) + "/stat");
        return stat.empty() || stat.find(") Z ") != std::string::npos;
    };
    for (int i = 0; i < 500 && !ended(); ++i) ::usleep(10000);
    EXPECT_TRUE(ended()) << "the grandchild was not stopped";
    EXPECT_FALSE(process.GroupAlive());
    // Keeps polling ExampleEnd for up to 5 s until it sees the status pipe closed, which happens
    // once every process holding it has ended.
    for (int i = 0; i < 500 && !process.ReportEnded(); ++i) {
        process.ExampleEnd();
        ::usleep(10000);
    }
    EXPECT_TRUE(process.ReportEnded());
    EXPECT_TRUE(no_child_left());
}

}  // namespace
