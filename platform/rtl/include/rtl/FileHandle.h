// File-handle routines over the system's handles; every one gives -1 on failure.
#pragma once
#include <cstddef>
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

// Loads a whole file; raises EInOutError naming the file when it cannot be opened or read.
std::string LoadFile(const std::string& name);

// Reads a file piece by piece, for a caller that need not hold it whole. Raises EInOutError as
// LoadFile does: opening fails in the constructor, reading in Next.
class FilePieces {
public:
    explicit FilePieces(const std::string& name);
    ~FilePieces();
    FilePieces(const FilePieces&) = delete;
    FilePieces& operator=(const FilePieces&) = delete;

    // The size the file reports when opened (0 when it reports none).
    std::size_t SizeHint() const { return size_hint_; }
    // The next piece, at most `limit` bytes, valid until the next call; empty at the end.
    std::string_view Next(std::size_t limit);

private:
    std::string name_;
    int fd_;
    std::size_t size_hint_ = 0;
    std::string piece_;
};

}  // namespace rtl
