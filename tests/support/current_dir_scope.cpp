/*
 * Keeps the current directory at construction and goes back to it at destruction, swallowing any
 * error so the destructor cannot throw.
 */
#include "test_support/current_dir_scope.h"

namespace test_support {

CurrentDirScope::CurrentDirScope() : saved_(std::filesystem::current_path()) {}

// Delegates first, so saved_ holds the old directory before the change; if entering throws, no
// destructor runs.
CurrentDirScope::CurrentDirScope(const std::filesystem::path& enter) : CurrentDirScope() {
    std::filesystem::current_path(enter);
}

CurrentDirScope::~CurrentDirScope() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}

}  // namespace test_support
