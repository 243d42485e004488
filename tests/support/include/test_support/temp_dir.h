// A scratch directory for one test, gone with everything in it at the end of the scope.
#pragma once
#include <filesystem>
#include <string>

namespace test_support {

class TempDir {
public:
    // Makes a fresh directory under the system's temporary folder; throws when it cannot.
    TempDir();
    // Removes it with all it holds, read-only leftovers included; never throws.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Its canonical name, so that it compares equal with what getcwd reports.
    const std::filesystem::path& path() const { return path_; }
    const std::string& str() const { return str_; }
    // The full name of `name` inside it.
    std::string operator/(const std::string& name) const { return str_ + "/" + name; }
    // Writes `bytes` into the file `name` inside it, making directories as needed; its full name.
    std::string write(const std::string& name, const std::string& bytes = "") const;

private:
    std::filesystem::path path_;
    std::string str_;
};

}  // namespace test_support
