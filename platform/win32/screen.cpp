// Beep, cursor position and the screen's colour depth, through hooks the GUI layer installs.
#include "win32/windows.h"

#include <unistd.h>
#include <mutex>
#include <set>

namespace win32 {

namespace {

// Shared state behind one mutex: the installed hooks, the device contexts handed out and not yet
// deleted, and the next handle to give.
struct Screen {
    std::mutex lock;
    ScreenHooks hooks;
    std::set<HDC> contexts;
    HDC next_context = 1;
};

Screen& screen() {
    static Screen instance;
    return instance;
}

// Returns a copy, so every hook is called after the lock is released.
ScreenHooks current_hooks() {
    Screen& s = screen();
    std::lock_guard guard(s.lock);
    return s.hooks;
}

}  // namespace

void InstallScreenHooks(ScreenHooks hooks) {
    Screen& s = screen();
    std::lock_guard guard(s.lock);
    s.hooks = std::move(hooks);
}

BOOL MessageBeep(UINT type) {
    const ScreenHooks hooks = current_hooks();
    if (hooks.beep) {
        hooks.beep(type);
        return TRUE;
    }
    // Without a beep hook, the terminal bell goes to standard error; this is TRUE only if that one
    // byte was written.
    return ::write(STDERR_FILENO, "\a", 1) == 1 ? TRUE : FALSE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    const ScreenHooks hooks = current_hooks();
    *point = hooks.cursor_pos ? hooks.cursor_pos() : POINT{};
    return TRUE;
}

HDC CreateCompatibleDC(HDC) {
    Screen& s = screen();
    std::lock_guard guard(s.lock);
    // Handles count up from 1, so 0 keeps meaning the screen itself.
    const HDC dc = s.next_context++;
    s.contexts.insert(dc);
    return dc;
}

int GetDeviceCaps(HDC dc, int index) {
    {
        Screen& s = screen();
        std::lock_guard guard(s.lock);
        // The screen itself (0) may be asked as well as a context made for it.
        if (dc != 0 && s.contexts.count(dc) == 0) return 0;
    }
    // BITSPIXEL is the only capability answered, as 32 when no hook reports it.
    if (index != BITSPIXEL) return 0;
    const ScreenHooks hooks = current_hooks();
    return hooks.bits_per_pixel ? hooks.bits_per_pixel() : 32;
}

BOOL DeleteDC(HDC dc) {
    Screen& s = screen();
    std::lock_guard guard(s.lock);
    // A handle already deleted, or 0, gives FALSE.
    return s.contexts.erase(dc) == 1 ? TRUE : FALSE;
}

}  // namespace win32
