// Whole files in and out, for setting up and checking what a test's program touched.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

// Writes `bytes` as the whole file (made or truncated), then gives it `mode` when one is given;
// throws when it cannot write.
void write_file(const std::filesystem::path& file, const std::string& bytes,
                std::optional<std::filesystem::perms> mode = std::nullopt);
// The whole file's bytes; "" when it cannot be read.
std::string read_file(const std::filesystem::path& file);

}  // namespace test_support
