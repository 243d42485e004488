#include "rtl/FileStamp.h"

#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// What a run may do to its capture file, and whether the stamps tell that it wrote it.
TEST(WrittenBetween, TellsACreatedEmptiedOrRewrittenFileFromAnUntouchedOne) {
    struct Case {
        const char* what;
        bool exists_before;
        std::function<void(const std::string&)> act;
        bool written;
    };
    const std::vector<Case> cases = {
        {"untouched", true, [](const std::string&) {}, false},
        {"read only", true, [](const std::string& f) { read_file(f); }, false},
        {"created", false, [](const std::string& f) { write_file(f, "new"); }, true},
        {"created empty", false, [](const std::string& f) { write_file(f, ""); }, true},
        {"emptied and rewritten alike", true, [](const std::string& f) { write_file(f, "old output\n"); }, true},
        {"emptied only", true,
         [](const std::string& f) {
             const int fd = ::open(f.c_str(), O_WRONLY | O_TRUNC);
             ::close(fd);
         },
         true},
        {"replaced by another file", true,
         [](const std::string& f) {
             write_file(f + ".new", "old output\n");
             std::filesystem::rename(f + ".new", f);
         },
         true},
        {"removed", true, [](const std::string& f) { std::filesystem::remove(f); }, false},
        {"never there", false, [](const std::string&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::string file = temp / "Std~";
        if (c.exists_before) write_file(file, "old output\n");
        const rtl::FileStamp before = rtl::StampFile(file);
        EXPECT_EQ(before.exists, c.exists_before);
        c.act(file);
        EXPECT_EQ(rtl::WrittenBetween(before, rtl::StampFile(file)), c.written);
    }
}

TEST(StampFile, DescribesTheFileItFinds) {
    TempDir temp;
    write_file(temp / "f", "12345");
    const rtl::FileStamp stamp = rtl::StampFile(temp / "f");
    EXPECT_TRUE(stamp.exists);
    EXPECT_EQ(stamp.size, 5);
    EXPECT_EQ(stamp, rtl::StampFile(temp / "f")) << "an unchanged file stamps alike, whenever";
    EXPECT_FALSE(rtl::StampFile(temp / "missing").exists);
}

}  // namespace
