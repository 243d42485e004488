// Text through open file handles: hgets line by line, hprintf in chunks of 512 bytes with its
// error box, positioning and closing.
#include "Tovak/Tovak.h"

#include "test_support/temp_dir.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// hgets ends a line only at CR. The cases below show that an LF is dropped wherever it falls and
// never ends a line.
constexpr char CR = '\r';
constexpr char LF = '\n';

// A temporary file opened for reading and writing; closed at the end of the scope.
class FileHandle {
public:
    // Writes the bytes to a file in its own temporary directory, then opens that file read-write
    // so that hgets, hprintf and the seeks share one descriptor. It throws when the open fails, so
    // a test never runs on a -1 handle by accident.
    explicit FileHandle(const std::string& bytes = "") {
        const std::string name = dir_.write("file", bytes);
        handle_ = ::open(name.c_str(), O_RDWR);
        if (handle_ < 0) throw std::runtime_error("cannot open " + name);
        name_ = name;
    }
    // Only a descriptor that really opened is closed. dir_ is destroyed after this body runs, so
    // the file is closed before its directory is removed.
    ~FileHandle() {
        if (handle_ >= 0) ::close(handle_);
    }
    std::int32_t handle() const { return handle_; }
    // Reopens the file by name in binary mode, so it shows every byte written through the handle,
    // whatever the handle's position.
    std::string contents() const {
        std::ifstream in(name_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    // Declared first so that it exists before the constructor body writes into it.
    TempDir dir_;
    std::string name_;
    std::int32_t handle_ = -1;
};

// One expected hgets call: the text it should leave in the line and the value it should return.
struct Line {
    std::string text;
    bool ended;
};

struct HgetsCase {
    std::string name;
    std::string bytes;
    std::vector<Line> lines;  // what successive calls give; the last one gives false
};

// Trace of the 1200-character case: calls one to three give 500, 500 and the last 200 characters
// (the CR ends the third), and a fourth call finds nothing and gives false. With exactly 500
// characters the length ends the first line and leaves the CR, so the second call gives an empty
// line ended by that CR.
TEST(Hgets, LinesEndAtCarriageReturnsOrAfter500Characters) {
    const std::string x1200(1200, 'x');
    const std::vector<HgetsCase> cases{
        {"CR LF lines", "ab\r\ncd\r\n", {{"ab", true}, {"cd", true}, {"", false}}},
        {"LF alone ends nothing", "ab\ncd\n", {{"abcd", false}}},
        {"last line without CR", "ab\rcd", {{"ab", true}, {"cd", false}}},
        {"1200 characters",
         x1200 + CR,
         {{x1200.substr(0, 500), true}, {x1200.substr(500, 500), true}, {x1200.substr(1000), true}, {"", false}}},
        {"exactly 500 characters",
         std::string(500, 'y') + CR + LF,
         {{std::string(500, 'y'), true}, {"", true}, {"", false}}},
        {"zero byte is data", std::string("a\0b\r", 4), {{std::string("a\0b", 3), true}, {"", false}}},
        {"empty file", "", {{"", false}}},
        {"line feeds around an empty line", "\n\n\r\n", {{"", true}, {"", false}}},
    };
    for (const HgetsCase& c : cases) {
        FileHandle file(c.bytes);
        // Starts as "stale" to show that every call overwrites the line, even one that gives
        // false.
        std::string line = "stale";
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(Tovak::hgets(file.handle(), line), c.lines[i].ended) << c.name << ", call " << i + 1;
            EXPECT_EQ(line, c.lines[i].text) << c.name << ", call " << i + 1;
        }
    }
}

// "ab\r" is three bytes, so the position is 3. The second call skips the LF at 3 and reads "cd\r",
// which leaves the position at 7.
TEST(Hgets, ReadsNothingAheadSoThePositionFollowsTheLastByteUsed) {
    FileHandle file("ab\r\ncd\r\n");
    std::string line;
    ASSERT_TRUE(Tovak::hgets(file.handle(), line));
    EXPECT_EQ(Tovak::htell(file.handle()), 3);  // behind the CR; the LF is still unread
    ASSERT_TRUE(Tovak::hgets(file.handle(), line));
    EXPECT_EQ(Tovak::htell(file.handle()), 7);
}

// A failed read still clears the output line.
TEST(Hgets, GivesFalseOnAHandleThatIsNotOpen) {
    std::string line = "stale";
    EXPECT_FALSE(Tovak::hgets(-1, line));
    EXPECT_EQ(line, "");
}

// A socket pair that keeps the boundaries of every write, so each write call can be seen.
class PacketPair {
public:
    // SOCK_SEQPACKET keeps each write as one packet, so the test sees every chunk size. The 1 MiB
    // buffers let a whole text be written before anything reads it.
    PacketPair() {
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_) != 0) throw std::runtime_error("socketpair failed");
        const int size = 1 << 20;
        ::setsockopt(fds_[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        ::setsockopt(fds_[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    ~PacketPair() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    std::int32_t writer() const { return fds_[0]; }
    // Every packet waiting, in order.
    std::vector<std::string> packets() const {
        std::vector<std::string> result;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fds_[1], buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0) break;
            result.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        return result;
    }

private:
    int fds_[2] = {-1, -1};
};

// 1300 bytes make 512 + 512 + 276. An empty text makes no write at all, yet the result is still
// the total length.
TEST(Hprintf, WritesTheTextInChunksOfAtMost512BytesOneWriteEach) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> writes;
    };
    const std::vector<Case> cases{{1300, {512, 512, 276}}, {512, {512}}, {513, {512, 1}},
                                  {1024, {512, 512}},      {1, {1}},     {0, {}}};
    vcl::ScriptedPresenter presenter;
    vcl::PresenterScope scope(presenter);
    for (const Case& c : cases) {
        std::string text;
        // The repeating alphabet makes chunks that arrive out of order show up as a mismatch in
        // joined.
        for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        PacketPair pair;
        EXPECT_EQ(Tovak::hprintf(pair.writer(), "%s", {text}), static_cast<std::int32_t>(c.length)) << c.length;
        const std::vector<std::string> packets = pair.packets();
        std::vector<std::size_t> sizes;
        std::string joined;
        for (const std::string& p : packets) {
            sizes.push_back(p.size());
            joined += p;
        }
        EXPECT_EQ(sizes, c.writes) << c.length;
        EXPECT_EQ(joined, text);
    }
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// The format holds a zero byte after '<', and the argument holds every byte value. The expected 2
// + 256 + 5 = 263 bytes show that neither is cut at a zero byte.
TEST(Hprintf, WritesEveryByteValueAsFormattedAndAddsNoLineEnd) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    FileHandle file;
    const std::string format = std::string("<\0%s|%d>", 8);
    const std::int32_t written = Tovak::hprintf(file.handle(), format, {all, -12});
    const std::string expected = std::string("<\0", 2) + all + "|-12>";
    EXPECT_EQ(written, static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(file.contents(), expected);
}

// "%d" given a string is a format error. hprintf writes whatever safe_format makes of it and
// returns that length, without a box.
TEST(Hprintf, AFormatErrorWritesTheFallbackTextAndShowsNothing) {
    vcl::ScriptedPresenter presenter;
    vcl::PresenterScope scope(presenter);
    FileHandle file;
    const std::string fallback = Tovak::safe_format("%d", {"text"});
    EXPECT_EQ(Tovak::hprintf(file.handle(), "%d", {"text"}), static_cast<std::int32_t>(fallback.size()));
    EXPECT_EQ(file.contents(), fallback);
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// The one box every failing hprintf is expected to show.
void expect_one_failure_box(const vcl::ScriptedPresenter& presenter) {
    ASSERT_EQ(presenter.Dialogs().size(), 1u);
    EXPECT_EQ(presenter.Last().text, "hprintf result<>count failure");
    EXPECT_EQ(presenter.Last().type, vcl::mtError);
    EXPECT_EQ(presenter.Last().buttons, vcl::TMsgDlgButtons{vcl::mbOK});
}

TEST(Hprintf, OnAHandleThatIsNotOpenShowsTheFailureAndGivesMinusOne) {
    vcl::ScriptedPresenter presenter;
    vcl::PresenterScope scope(presenter);
    EXPECT_EQ(Tovak::hprintf(-1, "hello"), -1);
    expect_one_failure_box(presenter);
}

// SIGPIPE's disposition, whether it is blocked in this thread, and whether one is pending.
std::string pipe_signal_state() {
    struct sigaction action {};
    ::sigaction(SIGPIPE, nullptr, &action);
    sigset_t mask;
    sigset_t pending;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    ::sigpending(&pending);
    return std::string(action.sa_handler == SIG_DFL ? "default" : "changed") +
           (sigismember(&mask, SIGPIPE) ? " blocked" : "") + (sigismember(&pending, SIGPIPE) ? " pending" : "");
}

// Checks, in a child of the test (before the mend the signal ended the whole process): a write
// whose reader has gone shows the failure box and gives -1, and leaves SIGPIPE as it was, so a
// program started afterwards still dies of it.
bool broken_reader_fails_like_any_write() {
    // Checked before any write, so a state that was changed beforehand fails too.
    bool ok = pipe_signal_state() == "default";
    int pipe_fds[2];
    int sockets[2];
    // The read end of the pipe and the far socket are closed, so both remaining ends have no
    // reader.
    if (::pipe(pipe_fds) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) return false;
    ::close(pipe_fds[0]);
    ::close(sockets[1]);
    for (const int writer : {pipe_fds[1], sockets[0]}) {
        vcl::ScriptedPresenter presenter;
        vcl::PresenterScope scope(presenter);
        // 1300 bytes make the first chunk fail. Each check is put before && ok so that every one
        // runs. The presenter is fresh on each pass, so the box count is per writer.
        ok = Tovak::hprintf(writer, "%s", {std::string(1300, 'p')}) == -1 && ok;
        ok = presenter.Dialogs().size() == 1 && presenter.Last().text == "hprintf result<>count failure" && ok;
        ok = pipe_signal_state() == "default" && ok;
    }
    // The shell writes into the reader-less pipe. It inherits this process's signal mask and any
    // ignored disposition, so it dies of SIGPIPE only if hprintf left the signal as it found it.
    const pid_t program = ::fork();
    if (program == 0) {
        ::dup2(pipe_fds[1], 1);
        ::execl("/bin/sh", "sh", "-c", "echo reader gone", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(program, &status, 0);
    return ok && WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE;
}

TEST(Hprintf, AReaderThatHasGoneFailsTheWriteNotTheProcess) {
    // EXPECT_EXIT runs the checks in a death-test child, so a SIGPIPE or a changed signal state
    // cannot reach the other tests. _Exit reports 0 only when every check held.
    EXPECT_EXIT(std::_Exit(broken_reader_fails_like_any_write() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Limits the size of files this process may write, so that a write is cut short or refused.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that going over the limit makes the write come back short or fail
    // instead of ending the process. Only the soft limit changes, and the old limit and handler
    // are saved for the destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

// Trace: at limit 1000, 512 bytes fit, then the next write stops at 1000 and gives 488. At limit
// 512 the second write fails (-1) with 512 kept. At limit 0 the first write fails with nothing
// kept.
TEST(Hprintf, AShortOrFailedWriteGivesItsOwnCountNeverTheTotal) {
    struct Case {
        rlim_t limit;
        std::int32_t result;  // the failing write's count
        std::size_t kept;
    };
    // 1300 bytes go out as 512, 512 and 276.
    const std::vector<Case> cases{{1000, 488, 1000}, {512, -1, 512}, {0, -1, 0}};
    for (const Case& c : cases) {
        vcl::ScriptedPresenter presenter;
        vcl::PresenterScope scope(presenter);
        FileHandle file;
        std::int32_t result = 0;
        {
            // The inner block lifts the limit right after the call, before the file is read or
            // closed.
            FileSizeLimit limit(c.limit);
            result = Tovak::hprintf(file.handle(), "%s", {std::string(1300, 'z')});
        }
        EXPECT_EQ(result, c.result) << "limit " << c.limit;
        EXPECT_EQ(file.contents().size(), c.kept) << "limit " << c.limit;
        expect_one_failure_box(presenter);
    }
}

// "hello\r" is six bytes, so the position after one line is 6. A pipe cannot seek, so hrewind and
// htell fail on it just as on -1.
TEST(HrewindAndHtell, SeekWithinAFileAndFailElsewhere) {
    FileHandle file("hello\r");
    std::string line;
    EXPECT_EQ(Tovak::htell(file.handle()), 0);
    ASSERT_TRUE(Tovak::hgets(file.handle(), line));
    EXPECT_EQ(Tovak::htell(file.handle()), 6);
    EXPECT_TRUE(Tovak::hrewind(file.handle()));
    EXPECT_EQ(Tovak::htell(file.handle()), 0);
    ASSERT_TRUE(Tovak::hgets(file.handle(), line));
    EXPECT_EQ(line, "hello");

    EXPECT_FALSE(Tovak::hrewind(-1));
    EXPECT_EQ(Tovak::htell(-1), -1);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    EXPECT_FALSE(Tovak::hrewind(pipe_fds[0]));
    EXPECT_EQ(Tovak::htell(pipe_fds[0]), -1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

// F_GETFD failing with -1 shows the descriptor really closed. The second call and the -5 case show
// that any negative handle ends up as -1 without a close.
TEST(Hcloseif, ClosesAnOpenHandleOnceAndLeavesMinusOne) {
    TempDir dir;
    std::int32_t handle = ::open(dir.write("f", "x").c_str(), O_RDONLY);
    ASSERT_GE(handle, 0);
    const int descriptor = handle;
    Tovak::hcloseif(handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "the descriptor is still open";
    Tovak::hcloseif(handle);
    EXPECT_EQ(handle, -1);
    std::int32_t other = -5;
    Tovak::hcloseif(other);
    EXPECT_EQ(other, -1);
}

}  // namespace
