// nulstrip refuses to copy a regular file onto itself, however the two ends name it, before it
// empties or writes anything; ends that are no regular file are copied as before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kProgram = TAMAREL_BIN_DIR "/nulstrip";

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Outcome {
    std::string err;
    int exit_code = -1;  // minus the signal number when killed
};

// Runs a shell command line in `cwd` with $NULSTRIP naming the program. A copy onto itself
// grows the file for ever: the child may write at most 1 MiB per file and gets 20 seconds.
Outcome run_shell(const fs::path& cwd, const std::string& command, const fs::path& err_path) {
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit size{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &size);
        signal(SIGXFSZ, SIG_DFL);
        setenv("NULSTRIP", kProgram, 1);
        const std::string line = command + " 2>'" + err_path.string() + "'";
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Outcome o;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return o;
        if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    o.err = read_file(err_path);
    return o;
}

class NulstripSameFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "nulstrip-same-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = templ;
        work_ = root_ / "work";
        fs::create_directory(work_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    fs::path work_;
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
        std::ofstream(work_ / "F", std::ios::binary) << content;
        fs::create_hard_link(work_ / "F", work_ / "hard");
        fs::create_symlink("F", work_ / "soft");
        const Outcome o = run_shell(work_, c.command, root_ / "stderr");
        EXPECT_EQ(o.exit_code, 3);
        EXPECT_EQ(o.err, "nulstrip: " + c.name + ": input file is output file\n");
        EXPECT_EQ(read_file(work_ / "F"), content);
    }
}

TEST_F(NulstripSameFile, EndsThatAreNoRegularFileAreCopiedAsBefore) {
    std::ofstream(work_ / "F", std::ios::binary) << std::string("a\0b\n", 4);
    const std::vector<std::string> commands{
        "\"$NULSTRIP\" /dev/null /dev/null",
        "\"$NULSTRIP\" </dev/null >/dev/null",
        "\"$NULSTRIP\" F /dev/null",
        "\"$NULSTRIP\" F | \"$NULSTRIP\" >G && test \"$(od -An -tx1 G)\" = ' 61 62 0d 0a'",
        "\"$NULSTRIP\" F G && \"$NULSTRIP\" G H && cmp -s G H",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const Outcome o = run_shell(work_, command, root_ / "stderr");
        EXPECT_EQ(o.exit_code, 0);
        EXPECT_EQ(o.err, "");
    }
}

}  // namespace
