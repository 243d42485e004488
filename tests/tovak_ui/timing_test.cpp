#include "Tovak/Tovak.h"
#include "internal/timing_seam.h"

#include "vcl/Application.h"
#include "win32/windows.h"

#include "test_support/child_process.h"

#include <gtest/gtest.h>
#include <QTimer>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

TEST(Hung, CountsDownAfterArmingAndStaysExpired) {
    struct Step {
        std::int32_t n;
        bool result;
    };
    const std::vector<Step> steps = {
        {2, false}, {0, false}, {0, true},   {0, true}, {-5, true},  // a negative argument ticks too
        {3, false}, {0, false}, {-1, false}, {0, true}, {1, false},
        {5, false}, {0, false},  // re-arming replaces the count
    };
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(Tovak::hung(steps[i].n), steps[i].result) << i;
}

// A clock the test moves by hand.
class FakeTicks : public ::testing::Test {
protected:
    void SetUp() override {
        Tovak::detail::SetTickSource([this] {
            ++reads;
            return now;
        });
    }
    void TearDown() override { Tovak::detail::SetTickSource({}); }
    std::uint32_t now = 1000;
    int reads = 0;
};

TEST_F(FakeTicks, ArmingRaisesShortIntervalsToSixty) {
    struct Case {
        std::int32_t ms;
        std::int32_t interval;
    };
    for (const Case& c : std::vector<Case>{{1, 60}, {10, 60}, {59, 60}, {60, 60}, {61, 61}, {25000, 25000}}) {
        Tovak::TICKTIME record{};
        EXPECT_FALSE(Tovak::delayed(record, c.ms));
        EXPECT_EQ(record.interval, c.interval) << c.ms;
        EXPECT_EQ(record.start, 1000);
    }
}

TEST_F(FakeTicks, TestsCompareTheWrappedElapsedTimeWithTheInterval) {
    struct Case {
        std::uint32_t armed_at;
        std::uint32_t elapsed;
        bool result;
    };
    const std::vector<Case> cases = {
        {1000, 0, false},
        {1000, 59, false},
        {1000, 60, true},
        {0xFFFFFFF0u, 59, false},  // the tick count wraps past its largest value in between
        {0xFFFFFFF0u, 60, true},
        {0xFFFFFFF0u, 0x7FFFFFFFu, true},   // the longest span that still reads right
        {0xFFFFFFF0u, 0x80000000u, false},  // 2^31 ms and more read as negative
        {5, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        now = c.armed_at;
        Tovak::TICKTIME record{};
        Tovak::delayed(record, 10);
        now = c.armed_at + c.elapsed;  // wraps in 32 bits
        EXPECT_EQ(Tovak::delayed(record, 0), c.result) << c.armed_at << " + " << c.elapsed;
        EXPECT_EQ(record.interval, 60);  // a test leaves the record as it was
        EXPECT_EQ(static_cast<std::uint32_t>(record.start), c.armed_at);
    }
}

TEST_F(FakeTicks, LongWaitsAreCutToTenSeconds) {
    // Ten seconds pass at once: a wait capped at 10000 ms ends on its first test (an uncapped
    // one would read the clock again and find thirty seconds gone).
    Tovak::detail::SetTickSource([this] {
        const int read = reads++;
        return now + (read == 0 ? 0 : read == 1 ? 10000 : 30000);
    });
    Tovak::mswait(25000);
    EXPECT_EQ(reads, 2);
}

TEST(MsWait, LastsAtLeastSixtyMillisecondsAndHandlesMessages) {
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    const auto start = Clock::now();
    Tovak::mswait(1);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(59));  // GetTickCount counts whole ms
    EXPECT_TRUE(handled);
}

TEST(MsWait, ANestedWaitReturnsAtOnce) {
    Clock::duration nested{};
    bool ran = false;
    QTimer::singleShot(0, [&] {
        const auto start = Clock::now();
        Tovak::mswait(2000);
        nested = Clock::now() - start;
        ran = true;
    });
    Tovak::mswait(300);
    ASSERT_TRUE(ran);
    EXPECT_LT(nested, std::chrono::milliseconds(2000));  // it would have lasted two seconds
}

TEST(MsWait, NothingOrLessReturnsWithoutHandlingMessages) {
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    Tovak::mswait(0);
    Tovak::mswait(-100);
    EXPECT_FALSE(handled);
    vcl::Application.ProcessMessages();
    EXPECT_TRUE(handled);
}

TEST(OsGeneration, FollowsTheReportedMajorVersion) {
    struct Case {
        int major;
        bool w9x;
    };
    for (const Case& c : std::vector<Case>{{4, true}, {3, true}, {5, false}, {6, false}, {10, false}, {-1, true}}) {
        win32::SetReportedMajorVersion(c.major);
        EXPECT_EQ(Tovak::os_isw9x(), c.w9x) << c.major;
        EXPECT_EQ(Tovak::os_isxp(), !c.w9x) << c.major;
    }
    win32::SetReportedMajorVersion(0);
    EXPECT_TRUE(Tovak::os_isxp());  // this host counts as the newer generation
}

std::string fresh_mutex_name(const char* what) {
    return std::string("tovak-ui-") + what + "-" + std::to_string(getpid()) + "-" +
           std::to_string(Clock::now().time_since_epoch().count());
}

TEST(Mutoid, OwnedByThisThreadItIsFreeHeldByAnotherItIsTaken) {
    const std::string name = fresh_mutex_name("thread");
    EXPECT_FALSE(Tovak::mutoid(name));
    EXPECT_FALSE(Tovak::mutoid(name));  // ownership is recursive
    bool other = false;
    std::thread([&] { other = Tovak::mutoid(name); }).join();
    EXPECT_TRUE(other);
    bool fresh = true;
    std::thread([&] { fresh = Tovak::mutoid(fresh_mutex_name("other")); }).join();
    EXPECT_FALSE(fresh);
}

// The child half of the two-process test, run before any test when the test program is started
// as the child: take the mutex, say so, hold it until told to end, then end without releasing it.
[[maybe_unused]] const bool mutoid_child = [] {
    const char* name = std::getenv("TOVAK_MUTOID_CHILD");
    if (!name) return false;
    const bool held = Tovak::mutoid(name);
    std::printf("%s\n", held ? "busy" : "owned");
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {}
    std::_Exit(0);
}();

TEST(Mutoid, AnotherProcessHoldsItUntilItEnds) {
    const std::string name = fresh_mutex_name("process");
    // The child runs in this process's own environment, as a second copy of a program would.
    test_support::ChildProcess child = test_support::run_self({}, {.env = {"TOVAK_MUTOID_CHILD=" + name}});
    EXPECT_EQ(child.line(), "owned");
    std::thread([&] { EXPECT_TRUE(Tovak::mutoid(name)); }).join();  // held by the child
    child.end_input();                                              // the child ends
    child.wait();
    EXPECT_FALSE(Tovak::mutoid(name));  // abandoned: this thread owns it now
    std::thread([&] { EXPECT_TRUE(Tovak::mutoid(name)); }).join();
    std::filesystem::remove(std::filesystem::path(win32::MutexDirectory()) / ("m-" + name));
}

}  // namespace
