// One way to read a file the programs show: opened without blocking, only a regular file, read
// from any offset, with one set of errors.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Whether a symbolic link as the name's last part is followed to its file or refused.
enum class FinalLink { Follow, Refuse };

// A regular file open for reading. Opening never blocks and never opens anything else: a FIFO,
// a device, a socket or a directory under the name is refused, and so is a final link under
// FinalLink::Refuse. Every failure is an EInOutError naming the file:
//   Cannot open file "NAME": REASON   the name leads to no file it may open (missing, no access)
//   Cannot read file "NAME": REASON   not a regular file ("Is a directory", "Is a symbolic link",
//                                     "Not a regular file"), or a read failed
// A read that a signal interrupts is retried.
class FileReader {
public:
    explicit FileReader(const std::string& name, FinalLink link = FinalLink::Follow);
    // As the constructor, but nothing where it would raise: for a caller to whom a file that is
    // not there, or not a regular file, is an answer rather than an error.
    static std::optional<FileReader> TryOpen(const std::string& name, FinalLink link = FinalLink::Follow);
    ~FileReader();
    FileReader(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    FileReader& operator=(FileReader&&) = delete;

    const std::string& Name() const { return name_; }

    // Which file is open, and its size, as the file system tells it now.
    struct Status {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modified_ns = 0;  // the last change to its bytes, in nanoseconds
    };
    Status Now() const;
    // The size the file had when opened (0 for one that reports none, such as /proc's).
    std::size_t SizeHint() const { return size_hint_; }

    // Reads up to `count` bytes from `offset` into `buffer`; fewer only where the file ends.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    // The next piece after the last one (the file's start at first), at most `limit` bytes, valid
    // until the next call; empty at the end.
    std::string_view Next(std::size_t limit);

private:
    FileReader(std::string name, int fd);

    std::string name_;
    int fd_;
    std::size_t size_hint_ = 0;
    std::uint64_t next_ = 0;
    std::string piece_;
};

// The whole file, read through a FileReader; raises as it does.
std::string LoadFile(const std::string& name, FinalLink link = FinalLink::Follow);

}  // namespace rtl
