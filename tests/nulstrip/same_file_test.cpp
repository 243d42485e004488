// nulstrip refuses to copy a regular file onto itself, however the two ends name it, before it
// empties or writes anything; ends that are no regular file are copied as before; a closed
// standard stream is reported, and a named file never takes its place.
#include "test_support/child_process.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::read_file;
using test_support::Stream;
using test_support::TempDir;
using test_support::write_file;

const char* const kProgram = TAMAREL_BIN_DIR "/nulstrip";

struct Outcome {
    std::string err;
    int exit_code = -1;  // minus the signal number when killed
};

// Runs a shell command line in `work` with $NULSTRIP naming the program. A copy onto itself
// grows the file for ever: the shell may write at most 1 MiB per file (ulimit counts blocks of
// 512 bytes), and the run gets 20 seconds.
Outcome run_shell(const TempDir& root, const fs::path& work, const std::string& command) {
    ChildProcess shell({"/bin/sh", "-c", "ulimit -f 2048; " + command}, {.env = {std::string("NULSTRIP=") + kProgram},
                                                                         .cwd = work,
                                                                         .input = Stream::file("/dev/null"),
                                                                         .output = Stream::file(root / "stdout"),
                                                                         .error = Stream::file(root / "stderr")});
    Outcome o;
    o.exit_code = shell.wait(std::chrono::seconds(20));
    o.err = read_file(root / "stderr");
    return o;
}

class NulstripSameFile : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(work_); }

    TempDir root_;
    fs::path work_ = root_.path() / "work";
};

TEST_F(NulstripSameFile, InputThatIsTheOutputIsRefusedAndTheFileKept) {
    struct Case {
        std::string command;
        std::string name;  // as the message gives the input
    };
    const std::vector<Case> cases{
        {"\"$NULSTRIP\" F F", "F"},
        {"\"$NULSTRIP\" F ./F", "F"},
        {"\"$NULSTRIP\" ./F \"$PWD/F\"", "./F"},
        {"\"$NULSTRIP\" F hard", "F"},
        {"\"$NULSTRIP\" F soft", "F"},
        {"\"$NULSTRIP\" soft F", "soft"},
        {"\"$NULSTRIP\" F >>F", "F"},
        {"\"$NULSTRIP\" F 1<>F", "F"},
        {"\"$NULSTRIP\" <F 1<>F", "standard input"},
        {"\"$NULSTRIP\" <F >>F", "standard input"},
        {"\"$NULSTRIP\" - <hard >>soft", "standard input"},
    };
    const std::string content = std::string("line\0one\nline two\r\n", 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (const char* name : {"F", "hard", "soft"}) fs::remove(work_ / name);
        write_file(work_ / "F", content);
        fs::create_hard_link(work_ / "F", work_ / "hard");
        fs::create_symlink("F", work_ / "soft");
        const Outcome o = run_shell(root_, work_, c.command);
        EXPECT_EQ(o.exit_code, 3);
        EXPECT_EQ(o.err, "nulstrip: " + c.name + ": input file is output file\n");
        EXPECT_EQ(read_file(work_ / "F"), content);
    }
}

TEST_F(NulstripSameFile, EndsThatAreNoRegularFileAreCopiedAsBefore) {
    write_file(work_ / "F", std::string("a\0b\n", 4));
    const std::vector<std::string> commands{
        "\"$NULSTRIP\" /dev/null /dev/null",
        "\"$NULSTRIP\" </dev/null >/dev/null",
        "\"$NULSTRIP\" F /dev/null",
        "\"$NULSTRIP\" F | \"$NULSTRIP\" >G && test \"$(od -An -tx1 G)\" = ' 61 62 0d 0a'",
        "\"$NULSTRIP\" F G && \"$NULSTRIP\" G H && cmp -s G H",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const Outcome o = run_shell(root_, work_, command);
        EXPECT_EQ(o.exit_code, 0);
        EXPECT_EQ(o.err, "");
    }
}

TEST_F(NulstripSameFile, ClosedStandardStreamIsReportedAndNeverStandsForANamedFile) {
    struct Case {
        std::string command;
        int exit_code;
        std::string err;
        std::string g;  // G afterwards
    };
    const std::string bad = std::strerror(EBADF);
    const std::string content = std::string("line\0one\nline two\r\n", 20);
    const std::string copied = "lineone\r\nline two\r\n";
    const std::vector<Case> cases{
        {"\"$NULSTRIP\" F >&-", 4, "nulstrip: error writing standard output: " + bad + "\n", "keep"},
        {"\"$NULSTRIP\" <F >&-", 4, "nulstrip: error writing standard output: " + bad + "\n", "keep"},
        {"\"$NULSTRIP\" <&-", 4, "nulstrip: error reading standard input: " + bad + "\n", "keep"},
        // With standard error closed the read error's message goes nowhere, never into G.
        {"\"$NULSTRIP\" /proc/self/mem G <&- 2>&-", 4, "", ""},
        {"\"$NULSTRIP\" F G <&- >&- 2>&-", 0, "", copied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        write_file(work_ / "F", content);
        write_file(work_ / "G", "keep");
        const Outcome o = run_shell(root_, work_, c.command);
        EXPECT_EQ(o.exit_code, c.exit_code);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(read_file(work_ / "F"), content);
        EXPECT_EQ(read_file(work_ / "G"), c.g);
    }
}

}  // namespace
