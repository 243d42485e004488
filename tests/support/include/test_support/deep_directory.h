// A directory whose full name is longer than the host's path limit, for tests of long paths.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace test_support {

class DeepDirectory {
public:
    // Makes and enters a chain of directories under `parent` until the full name is longer than
    // `at_least`, one short step at a time (no single call may name it whole); throws when it
    // cannot. The current directory is the deepest one afterwards.
    explicit DeepDirectory(const std::filesystem::path& parent, std::size_t at_least = 5000);
    // Removes what lies in the deepest directory and climbs out, removing each step, back to
    // `parent`; never throws.
    ~DeepDirectory();
    DeepDirectory(const DeepDirectory&) = delete;
    DeepDirectory& operator=(const DeepDirectory&) = delete;

    // The full name, longer than any single call may take.
    const std::string& path() const { return path_; }

private:
    std::filesystem::path parent_;
    std::string path_;
    std::size_t depth_ = 0;
};

}  // namespace test_support
