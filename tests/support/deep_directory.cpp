/*
 * Builds a chain of 200-character directories by chdir into each new one, so no call ever gets a
 * name longer than one step, and keeps the full name in path_.
 */
#include "test_support/deep_directory.h"

#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>
#include <system_error>

namespace test_support {

namespace {

const std::string step(200, 'd');

}  // namespace

DeepDirectory::DeepDirectory(const std::filesystem::path& parent, std::size_t at_least) : parent_(parent) {
    if (::chdir(parent.c_str()) != 0) throw std::runtime_error("cannot enter " + parent.string());
    path_ = parent.string();
    // Each step adds 201 characters. From parent "/tmp/x" (6 characters) and at_least 5000, it
    // takes 25 steps, giving 5031 characters.
    while (path_.size() <= at_least) {
        if (::mkdir(step.c_str(), 0700) != 0 || ::chdir(step.c_str()) != 0)
            throw std::runtime_error("cannot make a deep directory");
        ++depth_;
        path_ += "/" + step;
    }
}

DeepDirectory::~DeepDirectory() {
    std::error_code ignored;
    // Relative names are used here because the current directory is expected to still be the
    // deepest one.
    for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
        std::filesystem::remove_all(entry.path().filename(), ignored);
    for (; depth_ > 0; --depth_) {
        // If climbing fails, the remaining steps are left in place rather than removing the wrong
        // directories.
        if (::chdir("..") != 0) return;
        ::rmdir(step.c_str());
    }
    [[maybe_unused]] const int back = ::chdir(parent_.c_str());
}

}  // namespace test_support
