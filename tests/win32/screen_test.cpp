/*
 * Checks the win32 shim's beep, cursor position and device-context calls, first with their
 * built-in defaults and then with screen hooks installed. The fixture clears the hooks after every
 * test, so each test starts from the defaults. stderr_of captures what a call writes to file
 * descriptor 2, so the tests can see the default beep.
 */
#include "win32/windows.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <vector>

namespace {

using namespace win32;

class Screen : public ::testing::Test {
protected:
    // Installing an empty hook set restores the defaults, so one test's hooks never reach the
    // next.
    void TearDown() override { InstallScreenHooks({}); }
};

// What a call writes to standard error.
template <typename Action>
std::string stderr_of(Action action) {
    int fds[2];
    if (::pipe(fds) != 0) return "(no pipe)";
    // The duplicate keeps the real standard error so it can be put back once the action has run.
    const int saved = ::dup(2);
    ::dup2(fds[1], 2);
    action();
    ::dup2(saved, 2);
    ::close(saved);
    ::close(fds[1]);
    std::string out;
    char buffer[64];
    // The write end is closed first, so read returns 0 once the captured bytes are drained and the
    // loop ends.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return out;
}

TEST_F(Screen, DefaultsWithoutHooks) {
    // With no beep hook, the beep goes to standard error as a single BEL character.
    EXPECT_EQ(stderr_of([] { EXPECT_EQ(MessageBeep(0), TRUE); }), "\a");
    // Starting from 7,8 shows that the call really overwrote the point with 0,0.
    POINT p{7, 8};
    EXPECT_EQ(GetCursorPos(&p), TRUE);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(GetCursorPos(nullptr), FALSE);
    const HDC dc = CreateCompatibleDC(0);
    EXPECT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    // An index other than BITSPIXEL answers 0.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL + 1), 0);
    EXPECT_EQ(DeleteDC(dc), TRUE);
    EXPECT_EQ(DeleteDC(dc), FALSE);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);  // deleted
}

TEST_F(Screen, HooksReachTheRealScreen) {
    std::vector<UINT> beeps;
    ScreenHooks hooks;
    hooks.beep = [&](UINT type) { beeps.push_back(type); };
    hooks.cursor_pos = [] { return POINT{640, 480}; };
    hooks.bits_per_pixel = [] { return 16; };
    InstallScreenHooks(hooks);
    // Once a beep hook is installed, nothing is written to standard error and the hook receives
    // the beep type unchanged.
    EXPECT_EQ(stderr_of([] { MessageBeep(0x30); }), "");
    EXPECT_EQ(beeps, std::vector<UINT>{0x30});
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 640);
    EXPECT_EQ(p.y, 480);
    const HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
    DeleteDC(dc);
}

}  // namespace
