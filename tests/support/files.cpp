/*
 * Writes a whole file with an optional permission change afterwards, and reads a whole file back
 * as bytes.
 */
#include "test_support/files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

void write_file(const std::filesystem::path& file, const std::string& bytes,
                std::optional<std::filesystem::perms> mode) {
    {
        // The inner scope closes the file before the permissions change, so a read-only mode
        // cannot block the write.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + file.string());
    }
    if (mode) std::filesystem::permissions(file, *mode, std::filesystem::perm_options::replace);
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty range, and so "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_support
