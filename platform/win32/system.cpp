// The tick count and the system's version.
#include "win32/windows.h"

#include <atomic>
#include <cstring>
#include <ctime>

namespace win32 {

DWORD GetTickCount() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms & 0xFFFFFFFFu);
}

namespace {

// This host answers as a system of the newer generation (major version 6).
constexpr int host_major_version = 6;
std::atomic<int> reported_major{0};

}  // namespace

void SetReportedMajorVersion(int major) { reported_major = major; }

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FALSE;
    const int seam = reported_major;
    if (seam < 0) return FALSE;
    info->dwMajorVersion = static_cast<DWORD>(seam > 0 ? seam : host_major_version);
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = 2;  // the NT family
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

}  // namespace win32
