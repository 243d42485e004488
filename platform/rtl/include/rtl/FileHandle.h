// File-handle routines over the system's handles; every one gives -1 on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

std::int32_t FileRead(std::int32_t handle, void* buffer, std::int32_t count);
std::int32_t FileWrite(std::int32_t handle, const void* buffer, std::int32_t count);
// origin: 0 from the start, 1 from the current position, 2 from the end; the new position.
std::int32_t FileSeek(std::int32_t handle, std::int32_t offset, std::int32_t origin);
void FileClose(std::int32_t handle);

// Opening, for callers and tests: the handle or -1.
std::int32_t FileOpen(const std::string& name, bool for_writing);
std::int32_t FileCreate(const std::string& name);

// Writes all of `bytes` to the descriptor, through short writes and interruptions; false, with
// errno set, when it cannot.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace rtl
