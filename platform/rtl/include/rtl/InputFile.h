// Standard input for a command: a file opened without surprises, or bytes held in memory; and a
// file replaced whole in one step.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// An open file descriptor, closed when it goes; -1 for none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept;
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Opens `name` for reading when it is a regular file, never through a symbolic link of that
// name and never waiting on a FIFO or a device; none when it is missing or anything else.
UniqueFd OpenRegularFile(const std::string& name);
// The whole of the regular file `name`, opened as OpenRegularFile opens it; nullopt when that
// gives none or reading fails.
std::optional<std::string> ReadRegularFile(const std::string& name);

// A descriptor that reads `bytes` from their start: a file in memory, or an unnamed temporary file
// where the system has none; none when neither can be made.
UniqueFd DescriptorHolding(std::string_view bytes);

// Replaces `name` with a file holding `bytes`: written beside it under a new temporary name, then
// renamed over it, so that a symbolic link of that name is replaced and never followed, and a
// reader finds the old file or the new one, whole. The new file has the mode a new file of the
// user's gets. False, with `error` saying why, when it could not be done; `name` is then as it was.
bool ReplaceFile(const std::string& name, std::string_view bytes, std::string& error);

}  // namespace rtl
