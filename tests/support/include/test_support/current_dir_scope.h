// The current directory restored at the end of the scope.
#pragma once
#include <filesystem>

namespace test_support {

class CurrentDirScope {
public:
    // Remembers the current directory and stays there.
    CurrentDirScope();
    // Remembers it, then enters `enter`; throws when it cannot.
    explicit CurrentDirScope(const std::filesystem::path& enter);
    // Goes back to the remembered directory; never throws.
    ~CurrentDirScope();
    CurrentDirScope(const CurrentDirScope&) = delete;
    CurrentDirScope& operator=(const CurrentDirScope&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace test_support
