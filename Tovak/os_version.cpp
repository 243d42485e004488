// The operating system's generation: before major version 5, or from it on.
#include "Tovak/Tovak.h"

#include "win32/windows.h"

namespace Tovak {

namespace {
// The first major version of the newer generation (the one with ".cmd" batch files).
constexpr win32::DWORD newer_generation = 5;
}  // namespace

bool os_isw9x() {
    win32::OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof info;
    if (!win32::GetVersionExA(&info)) return true;
    return info.dwMajorVersion < newer_generation;
}

bool os_isxp() { return !os_isw9x(); }

}  // namespace Tovak
