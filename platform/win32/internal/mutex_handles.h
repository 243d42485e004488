// Mutex handles share CloseHandle with file descriptors; this tells them apart.
#pragma once
#include "win32/windows.h"

namespace win32::detail {

bool IsMutexHandle(HANDLE handle);
BOOL CloseMutexHandle(HANDLE handle);

}  // namespace win32::detail
