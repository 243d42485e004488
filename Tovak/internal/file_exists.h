// The library's own file-existence test, shared by the quoting and path routines.
#pragma once
#include <string>

namespace Tovak::detail {

// True when the system's directory search finds an entry for `name` that is not a directory.
// Wildcards in the name match any fitting file.
bool file_exists(const std::string& name);

}  // namespace Tovak::detail
