// What a file is at one moment, as the file system tells it: enough to see afterwards whether it
// was created, replaced, emptied or rewritten in between, without reading any clock.
#pragma once
#include <cstdint>
#include <string>

namespace rtl {

struct FileStamp {
    bool exists = false;
    // A regular file, not a link, a FIFO, a device or a directory.
    bool regular = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    // The status-change time, which every write, truncation or creation moves.
    std::int64_t ctime_seconds = 0;
    std::int64_t ctime_nanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the entry `name` itself, never of what a link there leads to; exists is false when
// there is none.
FileStamp StampFile(const std::string& name);

// True when `after` shows a regular file that is not the one `before` saw: it exists now and did
// not exist then, or it is another file (device or inode), or its size or status-change time
// moved. False when it is gone, untouched in between, or anything but a regular file (a link
// swapped in, a FIFO). Two stamps of an unchanged file always compare
// equal, whatever time it is. Where the file system keeps coarse change times (Linux before 6.13,
// or a file system without fine-grained stamps), a rewrite to the same size within one clock tick
// of the first stamp can look untouched.
bool WrittenBetween(const FileStamp& before, const FileStamp& after);

}  // namespace rtl
