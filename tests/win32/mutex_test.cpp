#include "win32/windows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace win32;

// ---- the child's side: this same program, started with TAMAREL_MUTEX_CHILD=mode:name

void say(const std::string& line) {
    const std::string text = line + "\n";
    static_cast<void>(::write(1, text.data(), text.size()));
}

void wait_for_end_of_input() {
    char c;
    while (::read(0, &c, 1) > 0) {}
}

// hold:    take it, say so, and end without releasing when the input ends
// release: take it, say so, and release it when the input ends
// wait:    wait for it as long as it takes, say so, release it
// probe:   try it once without waiting and say what came back
int child_main(const std::string& request) {
    const std::string mode = request.substr(0, request.find(':'));
    const std::string name = request.substr(request.find(':') + 1);
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mode == "probe") {
        say("probe " + std::to_string(WaitForSingleObject(h, 0)));
        return 0;
    }
    say("took " + std::to_string(WaitForSingleObject(h, mode == "wait" ? INFINITE : 10000)));
    if (mode == "wait") {
        ReleaseMutex(h);
        return 0;
    }
    wait_for_end_of_input();
    if (mode == "release") ReleaseMutex(h);
    return 0;
}

// Runs before the tests: a child acts and ends here (holding a mutex at exit abandons it).
[[maybe_unused]] const bool child_ran = [] {
    if (const char* request = std::getenv("TAMAREL_MUTEX_CHILD")) std::exit(child_main(request));
    return false;
}();

// ---- the parent's side

// Lock files go to a scratch directory that the children inherit and that goes at the end.
class LockDirectory : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tamarel-mutex-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ::setenv("TAMAREL_MUTEX_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::string dir_;
};
[[maybe_unused]] ::testing::Environment* const lock_directory = ::testing::AddGlobalTestEnvironment(new LockDirectory);

std::string unique_name(const std::string& what) {
    static std::atomic<int> counter{0};
    return "tamarel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + what;
}

class Child {
public:
    Child(const std::string& mode, const std::string& name) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> env_texts{"TAMAREL_MUTEX_CHILD=" + mode + ":" + name};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "TAMAREL_MUTEX_CHILD=", 20) != 0) env_texts.emplace_back(*e);
        std::vector<char*> env;
        for (auto& t : env_texts) env.push_back(t.data());
        env.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=-*";
        char* argv[] = {self.data(), filter.data(), nullptr};
        const int error = ::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        if (error != 0) throw std::runtime_error("spawn");
    }
    ~Child() {
        end_input();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(output_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The child's next line, or "" when none comes within the time.
    std::string line(int timeout_ms = 10000) {
        std::string text;
        for (;;) {
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) return text.empty() ? "" : text;
            char c;
            if (::read(output_, &c, 1) != 1) return text;
            if (c == '\n') return text;
            text += c;
        }
    }
    void end_input() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    void kill_now() { ::kill(pid_, SIGKILL); }
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

const std::string took = "took " + std::to_string(WAIT_OBJECT_0);

TEST(NamedMutex, AnotherProcessHoldingItTimesUsOutUntilItIsKilled) {
    const std::string name = unique_name("killed");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(h, 0);
    Child child("hold", name);
    ASSERT_EQ(child.line(), took);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    child.kill_now();
    child.wait();
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_ABANDONED);  // and now we own it
    {
        Child probe("probe", name);
        EXPECT_EQ(probe.line(), "probe " + std::to_string(WAIT_TIMEOUT));
    }
    EXPECT_EQ(ReleaseMutex(h), TRUE);
    EXPECT_EQ(ReleaseMutex(h), FALSE);
    CloseHandle(h);
}

TEST(NamedMutex, AProcessThatExitsHoldingItAbandonsIt) {
    const std::string name = unique_name("exited");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    Child child("hold", name);
    ASSERT_EQ(child.line(), took);
    child.end_input();
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_ABANDONED);
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReleaseMutex(h), TRUE);
    CloseHandle(h);
}

TEST(NamedMutex, AReleasedMutexIsNotAbandoned) {
    const std::string name = unique_name("released");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    Child child("release", name);
    ASSERT_EQ(child.line(), took);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    child.end_input();
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    child.wait();
    EXPECT_EQ(ReleaseMutex(h), TRUE);
    CloseHandle(h);
}

TEST(NamedMutex, AWaitingProcessGetsItWhenWeRelease) {
    const std::string name = unique_name("handover");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    Child child("wait", name);
    EXPECT_EQ(child.line(300), "");  // still waiting
    EXPECT_EQ(ReleaseMutex(h), TRUE);
    EXPECT_EQ(child.line(), took);
    child.wait();
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);  // released cleanly by the child
    ReleaseMutex(h);
    CloseHandle(h);
}

// mutoid's use: the first process owns it and keeps it; a second one is timed out.
TEST(NamedMutex, TheFirstProcessToAskOwnsIt) {
    const std::string name = unique_name("first");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // ownership is recursive
    Child probe("probe", name);
    EXPECT_EQ(probe.line(), "probe " + std::to_string(WAIT_TIMEOUT));
    ReleaseMutex(h);
    ReleaseMutex(h);
    CloseHandle(h);
}

TEST(Mutex, OwnershipIsRecursiveAndBelongsToAThread) {
    for (const std::string& name : {std::string(), unique_name("recursive")}) {
        SCOPED_TRACE(name.empty() ? "unnamed" : name);
        const HANDLE h = CreateMutexA(nullptr, FALSE, name.empty() ? nullptr : name.c_str());
        ASSERT_NE(h, 0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
        std::thread([h] {
            EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
            EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
            EXPECT_EQ(ReleaseMutex(h), FALSE);  // not the owner
        }).join();
        EXPECT_EQ(ReleaseMutex(h), TRUE);
        std::thread([h] { EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT); }).join();  // still held once
        EXPECT_EQ(ReleaseMutex(h), TRUE);
        EXPECT_EQ(ReleaseMutex(h), FALSE);
        std::thread([h] {
            EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
            EXPECT_EQ(ReleaseMutex(h), TRUE);
        }).join();
        EXPECT_EQ(CloseHandle(h), TRUE);
        EXPECT_EQ(CloseHandle(h), FALSE);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    }
}

TEST(Mutex, AThreadThatEndsHoldingItAbandonsIt) {
    for (const std::string& name : {std::string(), unique_name("thread")}) {
        SCOPED_TRACE(name.empty() ? "unnamed" : name);
        const HANDLE h = CreateMutexA(nullptr, FALSE, name.empty() ? nullptr : name.c_str());
        std::thread([h] { EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); }).join();
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_ABANDONED);
        EXPECT_EQ(ReleaseMutex(h), TRUE);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // only once
        EXPECT_EQ(ReleaseMutex(h), TRUE);
        CloseHandle(h);
    }
}

TEST(Mutex, AWaitingThreadGetsItWhenReleased) {
    const HANDLE h = CreateMutexA(nullptr, TRUE, unique_name("blocking").c_str());  // initially ours
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
        got = true;
        ReleaseMutex(h);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got);
    EXPECT_EQ(ReleaseMutex(h), TRUE);
    waiter.join();
    EXPECT_TRUE(got);
    CloseHandle(h);
}

TEST(Mutex, HandlesOfOneNameShareOneMutex) {
    const std::string name = unique_name("shared");
    const HANDLE a = CreateMutexA(nullptr, FALSE, name.c_str());
    const HANDLE b = CreateMutexA(nullptr, FALSE, ("Global\\" + name).c_str());
    const HANDLE other = CreateMutexA(nullptr, FALSE, nullptr);
    const HANDLE other2 = CreateMutexA(nullptr, FALSE, "");
    ASSERT_NE(a, b);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0);
    std::thread([&] {
        EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
        EXPECT_EQ(WaitForSingleObject(other2, 0), WAIT_OBJECT_0);  // unnamed ones are each their own
        ReleaseMutex(other2);
    }).join();
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // the same owner through another handle
    EXPECT_EQ(ReleaseMutex(b), TRUE);
    EXPECT_EQ(ReleaseMutex(a), TRUE);
    EXPECT_EQ(ReleaseMutex(a), FALSE);
    ReleaseMutex(other);
    for (const HANDLE h : {a, b, other, other2}) CloseHandle(h);
}

TEST(Mutex, NamesTheSystemRefusesGiveNoHandle) {
    for (const std::string& name : {std::string("a\\b"), std::string(261, 'n'), std::string("Global\\")}) {
        SCOPED_TRACE(name);
        const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
        EXPECT_EQ(h, 0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_EQ(ReleaseMutex(h), FALSE);
    }
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
}

TEST(Mutex, AnyOtherNameWorksEvenWithSlashesOrAtFullLength) {
    const std::string tag = unique_name("odd");
    for (const std::string& name :
         {tag + "/../x", "../" + tag, tag + " \xe9%2F", tag + std::string(260 - tag.size(), '/')}) {
        SCOPED_TRACE(name);
        const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
        ASSERT_NE(h, 0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
        std::thread([h] { EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT); }).join();
        EXPECT_EQ(ReleaseMutex(h), TRUE);
        CloseHandle(h);
    }
    // Names that differ only where escaping could blur them stay apart.
    const HANDLE slash = CreateMutexA(nullptr, FALSE, (tag + "/").c_str());
    const HANDLE escaped = CreateMutexA(nullptr, FALSE, (tag + "%2f").c_str());
    EXPECT_EQ(WaitForSingleObject(slash, 0), WAIT_OBJECT_0);
    std::thread([escaped] {
        EXPECT_EQ(WaitForSingleObject(escaped, 0), WAIT_OBJECT_0);
        ReleaseMutex(escaped);
    }).join();
    ReleaseMutex(slash);
    CloseHandle(slash);
    CloseHandle(escaped);
}

}  // namespace
