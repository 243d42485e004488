/*
 * Makes a fresh, uniquely named directory with mkdtemp, stores its canonical name, and removes it
 * with everything in it at destruction.
 */
#include "test_support/temp_dir.h"

#include "test_support/files.h"

#include <cstdlib>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tamarel-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in `pattern` in place, so `pattern` then holds the name it made.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    // Resolves symbolic links in the temporary folder's name.
    path_ = fs::canonical(pattern);
    str_ = path_.string();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may leave its folder without write permission; that must not keep it alive.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / name;
    // Makes any directories in `name`, as in "a/b/c.txt", before writing the file.
    fs::create_directories(file.parent_path());
    write_file(file, bytes);
    return file.string();
}

}  // namespace test_support
