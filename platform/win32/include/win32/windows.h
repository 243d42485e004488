// The Win32 calls the library makes, implemented on POSIX. Only what the library uses.
#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace win32 {

using BOOL = int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
// A file descriptor, or a mutex's slot; -1 is no handle.
using HANDLE = std::intptr_t;
using HDC = std::intptr_t;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
constexpr HANDLE INVALID_HANDLE_VALUE = -1;
// A first size for a path buffer. No path is cut to it: callers grow the buffer to the real path
// (a call that reports the size it needs, or fills the whole buffer, asks again).
constexpr DWORD MAX_PATH = PATH_MAX;

// Environment, module, current directory.
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);
DWORD GetModuleFileNameA(void* module, char* buffer, DWORD size);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
BOOL SetCurrentDirectoryA(const char* path);

// Directory search: wildcards match, case of a to z ignored; hidden entries (a leading '.') are
// passed over; directories are reported with FILE_ATTRIBUTE_DIRECTORY. A name without wildcards
// names one entry, looked up as spelled (hidden or not). Under the Windows convention '\' in the
// pattern reaches this host's files as '/'.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;
    char cFileName[MAX_PATH] = {};
};
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

// Files on descriptors.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped);
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method);
BOOL CloseHandle(HANDLE object);

// Milliseconds since the system started, 32 bits, wrapping.
DWORD GetTickCount();

// The system's version; this host reports major version 5 or later.
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
BOOL GetVersionExA(OSVERSIONINFOA* info);
// Test seam: answer GetVersionExA with this major version (0 restores the host's answer;
// a negative value makes the query fail).
void SetReportedMajorVersion(int major);

// Named mutexes across processes: recursive ownership by a thread; a thread or process that ends
// holding one leaves it abandoned, and the next waiter owns it (WAIT_ABANDONED). A null or empty
// name makes a mutex of this process alone. A name the system refuses (a '\' other than after a
// "Global" or "Local" prefix, more than 260 characters) gives the handle 0, on which a wait
// fails. Lock files live in a directory of the user's own (mode 0700): /run/user/UID/tamarel-mutex,
// or ~/.tamarel-mutex where there is no runtime directory, the home directory being the one the
// password database names; the environment plays no part. Without such a directory every named
// mutex gives the handle 0. A child forked without exec owns none of its parent's mutexes.
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD INFINITE = 0xFFFFFFFF;
HANDLE CreateMutexA(void* attributes, BOOL initial_owner, const char* name);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
BOOL ReleaseMutex(HANDLE mutex);
// Test seam: keep lock files in `dir` (which must be the user's own, mode 0700) from now on; the
// empty text returns to the user's usual place. A test and the children it starts each call it.
void SetMutexDirectory(const std::string& dir);
// The lock directory in use; empty when there is none.
std::string MutexDirectory();

// Screen and sound. The GUI layer installs the hooks that reach the real screen; without them
// the cursor is at 0,0, the screen has 32 bits per pixel and a beep is a BEL on standard error.
struct POINT {
    LONG x = 0;
    LONG y = 0;
};
BOOL MessageBeep(UINT type);
BOOL GetCursorPos(POINT* point);
constexpr int BITSPIXEL = 12;
HDC CreateCompatibleDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
BOOL DeleteDC(HDC dc);

struct ScreenHooks {
    std::function<void(UINT type)> beep;
    std::function<POINT()> cursor_pos;
    std::function<int()> bits_per_pixel;
};
void InstallScreenHooks(ScreenHooks hooks);

}  // namespace win32
