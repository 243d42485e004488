// The process's current directory and, under the Windows convention, its current drive.
#pragma once
#include <cstdint>
#include <string>

namespace rtl {

// The current directory as a full path; "" when it cannot be read.
std::string GetCurrentDir();
// Changes the current directory; false on failure.
bool SetCurrentDir(const std::string& dir);
// Changes the current directory; raises EInOutError naming the directory on failure.
void ChDir(const std::string& dir);

// Drives (0 = A, 1 = B, ...). This host has no drives: the current drive is always C (2), and
// asking for another one leaves it so. Tests may install other behaviour through DriveSystem.
struct DriveSystem {
    virtual ~DriveSystem() = default;
    virtual void SetDrive(std::int32_t drive) = 0;
    virtual std::int32_t GetDrive() = 0;
};
void SetDrive(std::int32_t drive);
std::int32_t GetDrive();
// Installs `system` (nullptr restores the host's); returns the one it replaces.
DriveSystem* InstallDriveSystem(DriveSystem* system);

// True when a file or directory of that name exists (existence only, no permission asked).
bool FileAccessExists(const std::string& name);

}  // namespace rtl
