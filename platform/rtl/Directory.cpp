#include "rtl/Directory.h"

#include "rtl/Exception.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace rtl {

std::string GetCurrentDir() {
    // The host's limit, not a fixed buffer: grow until the path fits.
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
        if (errno != ERANGE || buffer.size() >= (std::size_t{1} << 24)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

bool SetCurrentDir(const std::string& dir) {
    // A zero byte would silently cut the name short.
    if (dir.find('\0') != std::string::npos) return false;
    return ::chdir(dir.c_str()) == 0;
}

void ChDir(const std::string& dir) {
    if (SetCurrentDir(dir)) return;
    const int error = dir.find('\0') != std::string::npos ? EINVAL : errno;
    throw EInOutError("Cannot change directory to \"" + dir + "\": " + std::strerror(error));
}

namespace {

// No drives here: the current drive is C, and no other can be chosen.
struct HostDrives final : DriveSystem {
    void SetDrive(std::int32_t) override {}
    std::int32_t GetDrive() override { return 2; }
};

HostDrives host_drives;
DriveSystem* drives = &host_drives;

}  // namespace

void SetDrive(std::int32_t drive) { drives->SetDrive(drive); }
std::int32_t GetDrive() { return drives->GetDrive(); }

DriveSystem* InstallDriveSystem(DriveSystem* system) {
    DriveSystem* previous = drives;
    drives = system != nullptr ? system : &host_drives;
    return previous;
}

bool FileAccessExists(const std::string& name) {
    if (name.find('\0') != std::string::npos) return false;
    return ::access(name.c_str(), F_OK) == 0;
}

}  // namespace rtl
