// Entering a directory, with the drive change that a path like C:\x needs.
#include "morla1/Form1.h"

#include "rtl/Convention.h"
#include "rtl/Directory.h"
#include "rtl/Text.h"

#include <string>

void TForm1::EnterDirectory() {
    // A directory that cannot be entered leaves the current one; the list then shows that one.
    change_directory(CheckBox_directory->Checked() ? program_directory.c_str() : start_directory.c_str());
}

std::int32_t change_directory(const char* path) {
    const std::string dir(path);
    // Only where paths carry drives: elsewhere "a:b" is a plain name.
    if (rtl::HasDrives() && dir.size() >= 2 && dir[1] == ':') {
        const std::int32_t drive = static_cast<unsigned char>(rtl::UpCase(dir[0])) - 'A';
        rtl::SetDrive(drive);
        if (rtl::GetDrive() != drive) return -1;
        if (dir.size() == 2) return 0;
    }
    return rtl::SetCurrentDir(dir) ? 0 : -1;
}
