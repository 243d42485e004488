// The named-mutex test: is the mutex of this name held by another thread or process?
#include "Tovak/Tovak.h"

#include "win32/windows.h"

namespace Tovak {

bool mutoid(const std::string& name) {
    // Never released or closed: the calling thread keeps the mutex until it ends.
    const win32::HANDLE mutex = win32::CreateMutexA(nullptr, win32::FALSE, name.c_str());
    return win32::WaitForSingleObject(mutex, 0) == win32::WAIT_TIMEOUT;
}

}  // namespace Tovak
