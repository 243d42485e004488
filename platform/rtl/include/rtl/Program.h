// The running program's own file.
#pragma once
#include <string>

namespace rtl {

// The full name of the running program's file, however long; "" when the system cannot report
// it (as for a name longer than the host will give out).
std::string ProgramFileName();

}  // namespace rtl
