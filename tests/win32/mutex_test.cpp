#include "win32/windows.h"

#include "test_support/child_process.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace win32;
using namespace std::chrono_literals;

// ---- the child's side: this same program, started with TAMAREL_MUTEX_CHILD=mode:name and, unless
// it is to use the user's usual place, TAMAREL_MUTEX_TEST_DIR naming the test's lock directory

void say(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(1, text.data(), text.size());
}

void wait_for_end_of_input() {
    char c;
    while (::read(0, &c, 1) > 0) {}
}

// hold:    take it, say so, and end without releasing when the input ends
// release: take it, say so, and release it when the input ends
// wait:    wait for it as long as it takes, say so, release it
// probe:   try it once without waiting and say what came back
// hammer:  TAMAREL_MUTEX_HAMMER=COUNT:FILE times: take it, append "PID in" and "PID out" to FILE
//          with a pause between, release it; then say "done"
int child_main(const std::string& request) {
    const std::string mode = request.substr(0, request.find(':'));
    const std::string name = request.substr(request.find(':') + 1);
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mode == "hammer") {
        const std::string job = std::getenv("TAMAREL_MUTEX_HAMMER");
        const int count = std::stoi(job.substr(0, job.find(':')));
        const std::string file = job.substr(job.find(':') + 1);
        const std::string pid = std::to_string(::getpid());
        for (int i = 0; i < count; ++i) {
            const DWORD took_it = WaitForSingleObject(h, INFINITE);
            if (took_it != WAIT_OBJECT_0 && took_it != WAIT_ABANDONED) return 1;
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            const std::string in = pid + " in\n";
            const std::string out = pid + " out\n";
            if (::write(fd, in.data(), in.size()) != static_cast<ssize_t>(in.size())) return 1;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return 1;
            ::close(fd);
            if (!ReleaseMutex(h)) return 1;
        }
        say("done");
        return 0;
    }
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
    const char* request = std::getenv("TAMAREL_MUTEX_CHILD");
    if (request == nullptr) return false;
    if (const char* dir = std::getenv("TAMAREL_MUTEX_TEST_DIR")) SetMutexDirectory(dir);
    std::exit(child_main(request));
}();

// ---- the parent's side

// Lock files go to a scratch directory that the children are told of and that goes at the end.
// Only TearDown removes it: a forked child's exit, which runs the destructors of statics (this
// environment's among them), must not take it away from its parent.
test_support::TempDir* lock_files = nullptr;

class LockDirectory : public ::testing::Environment {
public:
    void SetUp() override {
        lock_files = new test_support::TempDir;
        SetMutexDirectory(lock_files->str());
        ::setenv("TAMAREL_MUTEX_TEST_DIR", lock_files->str().c_str(), 1);  // for the children
    }
    void TearDown() override {
        delete lock_files;
        lock_files = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const lock_directory = ::testing::AddGlobalTestEnvironment(new LockDirectory);

std::string unique_name(const std::string& what) {
    static std::atomic<int> counter{0};
    return "tamarel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + what;
}

// This same program as a child that acts on the mutex `name` as `mode` says; it runs no test.
// `env` adds NAME=VALUE entries to this process's environment or replaces them (an empty value
// stands for none: an empty TAMAREL_MUTEX_TEST_DIR sends the child to the user's usual place).
test_support::ChildProcess start_child(const std::string& mode, const std::string& name,
                                       std::vector<std::string> env = {}) {
    env.push_back("TAMAREL_MUTEX_CHILD=" + mode + ":" + name);
    return test_support::run_self({"--gtest_filter=-*"}, {.env = std::move(env)});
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

// ---- many processes, other environments, forks, and places that are not the user's own

// Checks the shared log of hammering children: nobody's "in" may come between another's "in" and
// "out", except after a child killed inside its critical section. Gives each child's full rounds.
std::map<std::string, int> rounds_without_interleaving(const std::string& log, const std::set<std::string>& killed) {
    std::map<std::string, int> rounds;
    std::istringstream lines(log);
    std::string pid;
    std::string step;
    std::string inside;  // whose "in" is the last line so far without its "out"
    while (lines >> pid >> step) {
        if (step == "in") {
            EXPECT_TRUE(inside.empty() || killed.count(inside) > 0) << pid << " came in while " << inside << " was in";
            inside = pid;
        } else {
            EXPECT_EQ(inside, pid) << pid << " went out without being in";
            ++rounds[pid];
            inside.clear();
        }
    }
    return rounds;
}

TEST(NamedMutex, ManyProcessesInOtherEnvironmentsExcludeEachOtherEvenWhenSomeAreKilled) {
    const std::string name = unique_name("hammer");
    const test_support::TempDir scratch;
    const std::string log = scratch / "log";
    constexpr int rounds = 40;
    const std::string job = "TAMAREL_MUTEX_HAMMER=" + std::to_string(rounds) + ":" + log;
    // Each child sees another environment: none of it may decide where the lock files are.
    const std::vector<std::vector<std::string>> environments{
        {job},
        {job, "XDG_RUNTIME_DIR=", "HOME="},
        {job, "XDG_RUNTIME_DIR=" + scratch.str()},
        {job, "TAMAREL_MUTEX_DIR=" + scratch.str()},
        {job, "HOME=" + scratch.str(), "XDG_RUNTIME_DIR=/nonexistent"},
        {job, "PATH="},
    };
    std::vector<test_support::ChildProcess> children;
    for (const auto& environment : environments) children.push_back(start_child("hammer", name, environment));
    // Two of them are killed part-way, whatever they are doing at that moment.
    const auto wait_for_lines = [&](std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(log);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count) return;
            std::this_thread::sleep_for(2ms);
        }
    };
    std::set<std::string> killed;
    const std::set<std::size_t> victims{1, 4};
    std::size_t lines = 30;
    for (const std::size_t victim : victims) {
        wait_for_lines(lines);
        lines += 60;
        killed.insert(std::to_string(children[victim].pid()));
        children[victim].kill();
        children[victim].wait();
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (victims.count(i) > 0) continue;
        EXPECT_EQ(children[i].line(60s), "done") << "child " << i;
        EXPECT_EQ(children[i].wait(), 0) << "child " << i;
    }
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const std::map<std::string, int> done = rounds_without_interleaving(text, killed);
    int finished = 0;
    for (const auto& [pid, count] : done) {
        if (killed.count(pid) > 0) continue;
        EXPECT_EQ(count, rounds) << pid;
        ++finished;
    }
    EXPECT_EQ(finished, static_cast<int>(children.size() - killed.size()));
}

// Restores the test's lock directory at the end of the scope.
struct PlaceScope {
    explicit PlaceScope(const std::string& dir) : saved(MutexDirectory()) { SetMutexDirectory(dir); }
    ~PlaceScope() { SetMutexDirectory(saved); }
    std::string saved;
};

TEST(NamedMutex, ThePlaceComesFromTheUserNotFromTheEnvironment) {
    const std::string name = unique_name("usual-place");
    PlaceScope usual("");
    const std::string place = MutexDirectory();
    if (place.empty()) GTEST_SKIP() << "this user has neither a runtime directory nor a home directory to use";
    struct stat st {};
    ASSERT_EQ(::lstat(place.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(h, 0);
    ASSERT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{"XDG_RUNTIME_DIR=/tmp", "TAMAREL_MUTEX_DIR=/tmp", "TAMAREL_MUTEX_TEST_DIR="},
          std::vector<std::string>{"HOME=/nonexistent", "TAMAREL_MUTEX_TEST_DIR=", "XDG_RUNTIME_DIR="}}) {
        test_support::ChildProcess probe = start_child("probe", name, environment);
        EXPECT_EQ(probe.line(), "probe " + std::to_string(WAIT_TIMEOUT));
    }
    ReleaseMutex(h);
    CloseHandle(h);
    std::filesystem::remove(std::filesystem::path(place) / ("m-" + name));
}

TEST(NamedMutex, APlaceThatIsNotTheUsersOwnIsRefused) {
    const test_support::TempDir temp;
    const std::filesystem::path scratch = temp.path();
    const std::filesystem::path open_to_all = scratch / "open";
    const std::filesystem::path link = scratch / "link";
    const std::filesystem::path good = scratch / "good";
    ::mkdir(open_to_all.c_str(), 0700);
    ::chmod(open_to_all.c_str(), 0755);
    ::mkdir(good.c_str(), 0700);
    std::filesystem::create_directory_symlink(good, link);
    std::vector<std::filesystem::path> refused{open_to_all, link, scratch / "missing"};
    if (::getuid() == 0) {  // only the superuser can make a directory that belongs to another user
        const std::filesystem::path foreign = scratch / "foreign";
        ::mkdir(foreign.c_str(), 0700);
        if (::chown(foreign.c_str(), 65534, 65534) == 0) refused.push_back(foreign);
    }
    for (const auto& dir : refused) {
        SCOPED_TRACE(dir.string());
        PlaceScope place(dir.string());
        EXPECT_EQ(MutexDirectory(), "");
        const HANDLE h = CreateMutexA(nullptr, FALSE, unique_name("refused").c_str());
        EXPECT_EQ(h, 0);  // the failed-open answer: no handle, and a wait on it fails
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_TRUE(std::filesystem::is_empty(good));
    }
    {
        PlaceScope place(good.string());
        EXPECT_EQ(MutexDirectory(), good.string());
        const HANDLE h = CreateMutexA(nullptr, FALSE, unique_name("accepted").c_str());
        EXPECT_NE(h, 0);
        CloseHandle(h);
    }
}

// ---- users without a home or a runtime folder: a place under /tmp, checked as any other

// A user id that neither the password nor the group database knows: a user without a home.
uid_t unused_uid() {
    uid_t uid = 50000 + static_cast<uid_t>(::getpid() % 10000);
    while (::getpwuid(uid) != nullptr || ::getgrgid(uid) != nullptr) ++uid;
    return uid;
}

std::string setpriv_program() {
    for (const char* path : {"/usr/bin/setpriv", "/bin/setpriv"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

// This same program as a child of the user `uid`, in its usual place (as start_child).
test_support::ChildProcess start_child_as(uid_t uid, const std::string& mode, const std::string& name) {
    const std::string id = std::to_string(uid);
    return test_support::ChildProcess({setpriv_program(), "--reuid=" + id, "--regid=" + id, "--clear-groups", "--",
                                       test_support::self_program().string(), "--gtest_filter=-*"},
                                      {.env = {"TAMAREL_MUTEX_CHILD=" + mode + ":" + name,
                                               "TAMAREL_MUTEX_TEST_DIR=", "HOME=/nonexistent", "XDG_RUNTIME_DIR="},
                                       .cwd = "/"});
}

std::string homeless_skip() {
    if (::geteuid() != 0) return "only root can become a user without a home";
    if (setpriv_program().empty()) return "setpriv (util-linux) is missing";
    return {};
}

TEST(NamedMutex, AUserWithoutAHomeIsExcludedAsRootIs) {
    if (const std::string why = homeless_skip(); !why.empty()) GTEST_SKIP() << why;
    std::vector<uid_t> users{unused_uid()};
    // nobody too, where it has neither home nor runtime folder.
    if (const passwd* nobody = ::getpwnam("nobody");
        nobody != nullptr && ::access(nobody->pw_dir, F_OK) != 0 &&
        ::access(("/run/user/" + std::to_string(nobody->pw_uid)).c_str(), F_OK) != 0)
        users.push_back(nobody->pw_uid);
    for (const uid_t uid : users) {
        SCOPED_TRACE("user " + std::to_string(uid));
        const std::string place = "/tmp/tamarel-mutex-" + std::to_string(uid);
        std::filesystem::remove_all(place);
        const std::string name = unique_name("homeless");
        test_support::ChildProcess holder = start_child_as(uid, "hold", name);
        ASSERT_EQ(holder.line(), took);
        EXPECT_EQ(start_child_as(uid, "probe", name).line(), "probe " + std::to_string(WAIT_TIMEOUT));
        holder.end_input();
        EXPECT_EQ(holder.wait(), 0);
        // It ended holding it: the next one is told so.
        EXPECT_EQ(start_child_as(uid, "probe", name).line(), "probe " + std::to_string(WAIT_ABANDONED));
        struct stat st {};
        ASSERT_EQ(::lstat(place.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        std::filesystem::remove_all(place);
    }
}

TEST(NamedMutex, APlaceUnderTmpThatIsNotTheUsersOwnIsRefused) {
    if (const std::string why = homeless_skip(); !why.empty()) GTEST_SKIP() << why;
    const uid_t uid = unused_uid();
    const std::string place = "/tmp/tamarel-mutex-" + std::to_string(uid);
    const test_support::TempDir elsewhere;
    ASSERT_EQ(::chown(elsewhere.str().c_str(), uid, uid), 0);
    const std::vector<std::pair<std::string, std::function<void()>>> plants{
        {"made by another user", [&] { ::mkdir(place.c_str(), 0700); }},
        {"open to others",
         [&] {
             ::mkdir(place.c_str(), 0700);
             ::chmod(place.c_str(), 0755);
             EXPECT_EQ(::chown(place.c_str(), uid, uid), 0);
         }},
        {"a link to a folder of the user's",
         [&] { std::filesystem::create_directory_symlink(elsewhere.path(), place); }},
    };
    for (const auto& [what, plant] : plants) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(place);
        plant();
        EXPECT_EQ(start_child_as(uid, "probe", unique_name("planted")).line(), "probe " + std::to_string(WAIT_FAILED));
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
        std::filesystem::remove_all(place);
    }
}

TEST(NamedMutex, AForkedChildOwnsNothingAndItsExitReleasesNothing) {
    const std::string name = unique_name("forked");
    const HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The parent still owns it; and a normal exit (thread and static ends included) gives
        // nothing back on the parent's behalf.
        const bool held_by_parent = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
        std::exit(held_by_parent ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        test_support::ChildProcess probe = start_child("probe", name);
        EXPECT_EQ(probe.line(), "probe " + std::to_string(WAIT_TIMEOUT));
    }
    EXPECT_EQ(ReleaseMutex(h), TRUE);
    {
        test_support::ChildProcess probe = start_child("probe", name);
        EXPECT_EQ(probe.line(), "probe " + std::to_string(WAIT_OBJECT_0));
    }
    CloseHandle(h);
}

}  // namespace
