/*
 * Asks the system's directory search for the name and looks only at its first entry: the answer is
 * true only when that entry is not a directory.
 */
#include "internal/file_exists.h"

#include "win32/windows.h"

namespace Tovak::detail {

bool file_exists(const std::string& name) {
    win32::WIN32_FIND_DATAA data;
    const win32::HANDLE search = win32::FindFirstFileA(name.c_str(), &data);
    if (search == win32::INVALID_HANDLE_VALUE) return false;
    win32::FindClose(search);
    return (data.dwFileAttributes & win32::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace Tovak::detail
