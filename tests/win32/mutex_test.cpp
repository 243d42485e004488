#include "win32/windows.h"

#include "test_support/child_process.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace win32;
using namespace std::chrono_literals;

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
        dir_.emplace();
        ::setenv("TAMAREL_MUTEX_DIR", dir_->str().c_str(), 1);
    }
    void TearDown() override { dir_.reset(); }

private:
    std::optional<test_support::TempDir> dir_;
};
[[maybe_unused]] ::testing::Environment* const lock_directory = ::testing::AddGlobalTestEnvironment(new LockDirectory);

std::string unique_name(const std::string& what) {
    static std::atomic<int> counter{0};
    return "tamarel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + what;
}

// This same program as a child that acts on the mutex `name` as `mode` says; it runs no test.
test_support::ChildProcess start_child(const std::string& mode, const std::string& name) {
    return test_support::run_self({"--gtest_filter=-*"}, {.env = {"TAMAREL_MUTEX_CHILD=" + mode + ":" + name}});
}

const std::string took = "took " + std::to_string(WAIT_OBJECT_0);

TEST(NamedMutex, AnotherProcessHoldingItTimesUsOutUntilItIsKilled) {
    const std::string name = unique_name("killed");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(h, 0);
    test_support::ChildProcess child = start_child("hold", name);
    ASSERT_EQ(child.line(), took);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    child.kill();
    child.wait();
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_ABANDONED);  // and now we own it
    {
        test_support::ChildProcess probe = start_child("probe", name);
        EXPECT_EQ(probe.line(), "probe " + std::to_string(WAIT_TIMEOUT));
    }
    EXPECT_EQ(ReleaseMutex(h), TRUE);
    EXPECT_EQ(ReleaseMutex(h), FALSE);
    CloseHandle(h);
}

TEST(NamedMutex, AProcessThatExitsHoldingItAbandonsIt) {
    const std::string name = unique_name("exited");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    test_support::ChildProcess child = start_child("hold", name);
    ASSERT_EQ(child.line(), took);
    child.end_input();
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_ABANDONED);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(ReleaseMutex(h), TRUE);
    CloseHandle(h);
}

TEST(NamedMutex, AReleasedMutexIsNotAbandoned) {
    const std::string name = unique_name("released");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    test_support::ChildProcess child = start_child("release", name);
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
    test_support::ChildProcess child = start_child("wait", name);
    EXPECT_EQ(child.line(300ms), "");  // still waiting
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
    test_support::ChildProcess probe = start_child("probe", name);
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
