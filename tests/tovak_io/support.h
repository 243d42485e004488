// Scaffolding for the tests of the path, handle and token routines: temporary directories,
// saved environment and current directory, and re-running this test program as a child.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovak_io_test {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tovak-io-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Writes `bytes` into the file `name` (directories made as needed); its full name.
    std::string write(const std::string& name, const std::string& bytes = "") const {
        const fs::path file = path_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    fs::path path_;
};

// Restores an environment variable (or its absence) at the end of the scope.
class SavedEnv {
public:
    explicit SavedEnv(std::string name) : name_(std::move(name)) {
        if (const char* value = std::getenv(name_.c_str())) value_ = value;
    }
    ~SavedEnv() {
        if (value_)
            ::setenv(name_.c_str(), value_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    void set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }
    void unset() const { ::unsetenv(name_.c_str()); }

private:
    std::string name_;
    std::optional<std::string> value_;
};

// Returns to the current directory at the end of the scope.
class SavedCwd {
public:
    SavedCwd() : path_(fs::current_path()) {}
    ~SavedCwd() {
        std::error_code ignored;
        fs::current_path(path_, ignored);
    }

private:
    fs::path path_;
};

// Makes and enters a directory whose full name is longer than the host's path limit, one short
// step at a time (no single call may name it whole); on leaving, climbs out and removes it.
class DeepDirectory {
public:
    explicit DeepDirectory(const fs::path& parent, std::size_t at_least = 5000) : parent_(parent) {
        const std::string step(200, 'd');
        if (::chdir(parent.c_str()) != 0) throw std::runtime_error("cannot enter " + parent.string());
        std::size_t length = parent.string().size();
        while (length <= at_least) {
            if (::mkdir(step.c_str(), 0700) != 0 || ::chdir(step.c_str()) != 0)
                throw std::runtime_error("cannot make a deep directory");
            ++depth_;
            length += 1 + step.size();
        }
        path_ = parent.string();
        for (std::size_t i = 0; i < depth_; ++i) path_ += "/" + step;
    }
    ~DeepDirectory() {
        // Removes what lies in the deepest directory, then each step on the way up.
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(".", ignored)) fs::remove(entry.path().filename(), ignored);
        for (; depth_ > 0; --depth_) {
            if (::chdir("..") != 0) return;
            ::rmdir(std::string(200, 'd').c_str());
        }
        static_cast<void>(::chdir(parent_.c_str()));
    }
    DeepDirectory(const DeepDirectory&) = delete;
    DeepDirectory& operator=(const DeepDirectory&) = delete;

    // The full name, longer than any single call may take.
    const std::string& path() const { return path_; }

private:
    fs::path parent_;
    std::string path_;
    std::size_t depth_ = 0;
};

// This test program's own file.
inline std::string self_program() { return fs::read_symlink("/proc/self/exe").string(); }

struct ChildResult {
    int status = -1;  // the exit code, or -1 when the child did not exit normally
    std::string output;
};

// Runs `program` (a copy of this test program) with only the test `test_name`, in `cwd`, with
// TOVAK_IO_CHILD set so that the test does its work instead of skipping.
inline ChildResult run_child(const std::string& program, const std::string& test_name, const std::string& cwd) {
    const std::string log = (fs::path(cwd) / "child.log").string();
    // Everything the child needs is made before the fork: it only calls async-signal-safe functions.
    const std::string filter = "--gtest_filter=" + test_name;
    std::vector<std::string> environment{"TOVAK_IO_CHILD=1"};
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execle(program.c_str(), program.c_str(), filter.c_str(), static_cast<char*>(nullptr), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), {});
    return result;
}

inline bool in_child() { return std::getenv("TOVAK_IO_CHILD") != nullptr; }

}  // namespace tovak_io_test
