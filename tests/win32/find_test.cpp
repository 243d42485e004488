/*
 * Tests the win32 layer's directory search on a scratch directory holding plain files, a read-only
 * file, a dot file, a directory and a symbolic link. find_all runs the FindFirstFileA,
 * FindNextFileA, FindClose loop and gathers each delivered name with its attributes. It fails on
 * duplicate names and checks that the handle closes only once. The tests cover wildcard and
 * exact-name patterns, relative patterns under the Windows path convention, and rejected
 * arguments.
 */
#include "win32/windows.h"

#include "rtl/Convention.h"
#include "test_support/current_dir_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace win32;
using test_support::TempDir;
using test_support::write_file;

// Every entry a search delivers, by name, with its attributes.
std::map<std::string, DWORD> find_all(const std::string& pattern) {
    std::map<std::string, DWORD> found;
    WIN32_FIND_DATAA data;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    // An invalid handle means nothing matched, so the loop runs only after a valid first entry.
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        // emplace's second member is false for a name already present, which flags an entry
        // delivered twice.
        EXPECT_TRUE(found.emplace(data.cFileName, data.dwFileAttributes).second) << "twice: " << data.cFileName;
    } while (FindNextFileA(search, &data));
    // Closing succeeds once, and a second close of the same handle must fail.
    EXPECT_EQ(FindClose(search), TRUE);
    EXPECT_EQ(FindClose(search), FALSE);
    return found;
}

// Each test gets its own TempDir, filled with these entries before the test runs.
class FindDir : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir / "alpha.exe", "x");
        write_file(dir / "Beta.EXE", "");
        // Mode 0444 leaves no write bit, and the search reports that as FILE_ATTRIBUTE_READONLY.
        write_file(dir / "locked.exe", "", std::filesystem::perms{0444});
        write_file(dir / ".hidden.exe", "");
        write_file(dir / "notes.txt", "");
        std::filesystem::create_directory(dir / "demo.exe");
        // The link is relative to its own directory and points at alpha.exe. The search reports it
        // as a normal file, like its target.
        std::filesystem::create_symlink("alpha.exe", dir / "link.exe");
    }
    TempDir dir;
};

TEST_F(FindDir, ReportsFilesAndDirectoriesWithTheirAttributes) {
    const auto found = find_all(dir / "*.exe");
    const std::map<std::string, DWORD> expected = {
        {"Beta.EXE", FILE_ATTRIBUTE_NORMAL},     {"alpha.exe", FILE_ATTRIBUTE_NORMAL},
        {"demo.exe", FILE_ATTRIBUTE_DIRECTORY},  {"link.exe", FILE_ATTRIBUTE_NORMAL},
        {"locked.exe", FILE_ATTRIBUTE_READONLY},
    };
    EXPECT_EQ(found, expected);
    // ?ETA.exe finds Beta.EXE, so wildcard matching ignores case, unlike exact names.
    EXPECT_EQ(find_all(dir / "?ETA.exe").size(), 1u);
    EXPECT_TRUE(find_all(dir / "*.com").empty());
    // A missing directory yields an empty result rather than an error the helper reports.
    EXPECT_TRUE(find_all(dir / "missing/*").empty());
}

TEST_F(FindDir, ANameWithoutWildcardsNamesOneEntry) {
    EXPECT_EQ(find_all(dir / "alpha.exe"), (std::map<std::string, DWORD>{{"alpha.exe", FILE_ATTRIBUTE_NORMAL}}));
    EXPECT_EQ(find_all(dir / "demo.exe"), (std::map<std::string, DWORD>{{"demo.exe", FILE_ATTRIBUTE_DIRECTORY}}));
    // Named exactly, the dot file is found and reported as FILE_ATTRIBUTE_HIDDEN.
    EXPECT_EQ(find_all(dir / ".hidden.exe"), (std::map<std::string, DWORD>{{".hidden.exe", FILE_ATTRIBUTE_HIDDEN}}));
    EXPECT_TRUE(find_all(dir / "missing.exe").empty());
    EXPECT_TRUE(find_all(dir / "ALPHA.EXE").empty());  // this host's names are case-sensitive
    // A trailing slash with no name after it matches nothing.
    EXPECT_TRUE(find_all(dir.str() + "/").empty());

    // From inside the directory, a bare relative name is looked up there.
    test_support::CurrentDirScope enter(dir.path());
    EXPECT_EQ(find_all("alpha.exe").size(), 1u);
    rtl::ConventionScope windows(rtl::PathConvention::Windows);
    EXPECT_EQ(find_all(".\\alpha.exe").size(), 1u);
    EXPECT_EQ(find_all(".\\*.txt"), (std::map<std::string, DWORD>{{"notes.txt", FILE_ATTRIBUTE_NORMAL}}));
}

TEST(FindFirstFileA, RejectsMissingArguments) {
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA("*", nullptr), INVALID_HANDLE_VALUE);
    // 12345 is a handle no search returned, so both next and close fail.
    EXPECT_EQ(FindNextFileA(12345, &data), FALSE);
    EXPECT_EQ(FindClose(12345), FALSE);
}

}  // namespace
