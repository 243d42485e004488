// Environment variables, the module's file name and the current directory.
#include "win32/windows.h"

#include "rtl/Directory.h"
#include "rtl/FileName.h"
#include "rtl/Program.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace win32 {

namespace {

// Win32's size rule: copied with its terminator when it fits (the length without the terminator
// is returned), else the size it needs, terminator included, and the buffer is left alone.
DWORD copy_out(const std::string& text, char* buffer, DWORD size) {
    if (buffer == nullptr) size = 0;
    if (text.size() >= size) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size) {
    // A name holding '=' names no variable (the host would match it against "NAME=VALUE").
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) return 0;
    const char* value = std::getenv(name);
    if (value == nullptr) return 0;
    return copy_out(value, buffer, size);
}

DWORD GetModuleFileNameA(void* module, char* buffer, DWORD size) {
    // Only the running program's own module exists here.
    if (module != nullptr || buffer == nullptr || size == 0) return 0;
    const std::string link = rtl::ProgramFileName();
    if (link.empty()) return 0;
    // Too small a buffer gets the name cut to fit, terminated, and the buffer's size back.
    if (link.size() >= size) {
        std::memcpy(buffer, link.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, link.data(), link.size());
    buffer[link.size()] = '\0';
    return static_cast<DWORD>(link.size());
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    const std::string dir = rtl::GetCurrentDir();
    if (dir.empty()) return 0;
    return copy_out(dir, buffer, size);
}

BOOL SetCurrentDirectoryA(const char* path) {
    if (path == nullptr) return FALSE;
    return rtl::SetCurrentDir(rtl::HostFileName(path)) ? TRUE : FALSE;
}

}  // namespace win32
