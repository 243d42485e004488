// File-name routines, by the current convention (see Convention.h).
#pragma once
#include <string>
#include <string_view>

namespace rtl {

// Up to and including the last separator (under Windows also the last drive colon); "" if none.
std::string ExtractFilePath(std::string_view name);
// What follows the last separator (or drive colon).
std::string ExtractFileName(std::string_view name);
// From the last '.' that comes after the last separator (or drive colon), dot included; "" if none.
std::string ExtractFileExt(std::string_view name);
// `name` with its extension (as ExtractFileExt finds it) replaced by `extension`, or appended.
std::string ChangeFileExt(std::string_view name, std::string_view extension);

// The name as this host's file system takes it: under the Windows convention a backslash
// becomes '/', so that names built with that convention (.\tool.bat) reach real files.
std::string HostFileName(std::string_view name);

}  // namespace rtl
