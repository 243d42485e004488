/*
 * Checks the shim's tick counter and its GetVersionExA. GetTickCount must move forward in
 * milliseconds. GetVersionExA accepts a 148-byte record, reports a major version of at least 5
 * with platform id 2, and obeys SetReportedMajorVersion. The fixture resets that setting to 0,
 * which means the host's own version.
 */
#include "win32/windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace win32;

TEST(GetTickCount, CountsMillisecondsForward) {
    const DWORD before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const DWORD after = GetTickCount();
    // Differences in 32 bits, as callers take them: right across a wrap too.
    const DWORD elapsed = after - before;
    EXPECT_GE(elapsed, 50u);
    // The upper bound only catches a wildly wrong count, since the sleep lasted about 50 ms.
    EXPECT_LT(elapsed, 60000u);
    DWORD last = GetTickCount();
    for (int k = 0; k < 1000; ++k) {
        const DWORD now = GetTickCount();
        // Going backwards wraps the unsigned difference: last 100 and now 99 give 4294967295,
        // which fails this check.
        ASSERT_LT(now - last, 60000u) << "went backwards";
        last = now;
    }
}

class GetVersionExA : public ::testing::Test {
protected:
    void TearDown() override { SetReportedMajorVersion(0); }
};

TEST_F(GetVersionExA, ReportsTheNewerGenerationOnThisHost) {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_EQ(win32::GetVersionExA(&info), TRUE);
    EXPECT_GE(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwPlatformId, 2u);
}

TEST_F(GetVersionExA, FailsOnAWrongRecordSize) {
    // Sizes on both sides of 148, plus 0 and 156, must all be refused.
    for (const DWORD size : {0u, 147u, 149u, 156u}) {
        OSVERSIONINFOA info;
        info.dwOSVersionInfoSize = size;
        EXPECT_EQ(win32::GetVersionExA(&info), FALSE) << size;
        // The test expects a failed call to leave the major version at 0.
        EXPECT_EQ(info.dwMajorVersion, 0u);
    }
    EXPECT_EQ(win32::GetVersionExA(nullptr), FALSE);
}

TEST_F(GetVersionExA, AnswersWithTheVersionATestAsksFor) {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = 148;
    SetReportedMajorVersion(4);
    ASSERT_EQ(win32::GetVersionExA(&info), TRUE);
    EXPECT_EQ(info.dwMajorVersion, 4u);
    // A negative setting makes the call fail.
    SetReportedMajorVersion(-1);
    EXPECT_EQ(win32::GetVersionExA(&info), FALSE);
    SetReportedMajorVersion(0);
    ASSERT_EQ(win32::GetVersionExA(&info), TRUE);
    EXPECT_GE(info.dwMajorVersion, 5u);
}

}  // namespace
