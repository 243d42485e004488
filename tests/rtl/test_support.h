// Scratch directories, the current directory and environment variables, restored after a test.
#pragma once
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace testing_support {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable string
        // passed through data().
        std::string pattern = (std::filesystem::temp_directory_path() / "tamarel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        // Canonical, so that it compares equal with what getcwd reports.
        path_ = std::filesystem::canonical(pattern).string();
    }
    ~TempDir() {
        std::error_code ignored;
        // Removal errors are swallowed so that the destructor never throws.
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that only one object removes the directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Remembers the current directory and restores it on destruction; the one-argument form also
// changes into the given directory.
class CurrentDirScope {
public:
    CurrentDirScope() : saved_(std::filesystem::current_path()) {}
    // Delegating saves the old directory first, so if entering the new one throws, the destructor
    // still runs and restores it.
    explicit CurrentDirScope(const std::string& enter) : CurrentDirScope() { std::filesystem::current_path(enter); }
    ~CurrentDirScope() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }
    CurrentDirScope(const CurrentDirScope&) = delete;
    CurrentDirScope& operator=(const CurrentDirScope&) = delete;

private:
    std::filesystem::path saved_;
};

// Sets (or, with nullopt, unsets) a variable for the life of the scope.
class EnvScope {
public:
    EnvScope(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        // Only a variable that is present is saved; an absent one leaves saved_ empty, so the
        // destructor unsets it again.
        if (const char* old = std::getenv(name_.c_str())) saved_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~EnvScope() {
        if (saved_)
            ::setenv(name_.c_str(), saved_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    {
        // The inner block closes the stream before chmod runs, so the bytes are flushed first.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        // A failed open or write raises, so a test does not go on to read a missing or partial
        // file.
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    ::chmod(path.c_str(), mode);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
