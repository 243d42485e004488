/*
 * Checks the current-directory and drive functions against the real host. SetCurrentDir and
 * GetCurrentDir must round-trip absolute, relative and very long paths, and ChDir must raise
 * EInOutError where a change fails. FileAccessExists must report mere existence. Each test that
 * moves the working directory holds a CurrentDirScope, so the directory is back where it was
 * afterwards. The drive tests swap a FakeDrives in through InstallDriveSystem, which returns the
 * system it replaced so that one can be put back.
 */
#include "rtl/Directory.h"

#include "rtl/Exception.h"
#include "test_support/current_dir_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using test_support::CurrentDirScope;
using test_support::TempDir;

TEST(Directory, ReadsAndChangesTheCurrentDirectory) {
    TempDir temp;
    // Declared after TempDir, so it is destroyed first: the working directory is restored before
    // the temporary tree it may point into is deleted.
    CurrentDirScope restore;
    std::filesystem::create_directory(temp / "sub");
    ASSERT_TRUE(rtl::SetCurrentDir(temp.str()));
    EXPECT_EQ(rtl::GetCurrentDir(), temp.str());
    ASSERT_TRUE(rtl::SetCurrentDir("sub"));  // relative to the current one
    EXPECT_EQ(rtl::GetCurrentDir(), temp / "sub");
    EXPECT_FALSE(rtl::SetCurrentDir("missing"));
    EXPECT_FALSE(rtl::SetCurrentDir(""));
    // The string is four bytes with a zero byte inside. The call must refuse it rather than act on
    // the ".." before the zero, which would have moved up to temp.
    EXPECT_FALSE(rtl::SetCurrentDir(std::string("..\0x", 4)));
    EXPECT_EQ(rtl::GetCurrentDir(), temp / "sub");
}

// No 260-character cut: the host's limit holds.
TEST(Directory, ReportsPathsLongerThanTheOldBuffer) {
    TempDir temp;
    CurrentDirScope restore;
    std::string deep = temp.str();
    // Eight levels of 60 letters, each with its slash, add 8 × 61 = 488 characters to temp's path,
    // so the whole path passes 480 whatever temp's own length.
    for (int level = 0; level < 8; ++level) deep += "/" + std::string(60, static_cast<char>('a' + level));
    std::filesystem::create_directories(deep);
    ASSERT_TRUE(rtl::SetCurrentDir(deep));
    EXPECT_GT(deep.size(), 480u);
    EXPECT_EQ(rtl::GetCurrentDir(), deep);
}

TEST(Directory, ChDirRaisesAnErrorNamingTheDirectory) {
    TempDir temp;
    CurrentDirScope restore;
    const std::string missing = temp / "gone";
    try {
        rtl::ChDir(missing);
        ADD_FAILURE() << "no error raised";
    } catch (const rtl::EInOutError& e) {
        // The message quotes the full path and then gives the reason the change failed.
        EXPECT_EQ(e.Message(), "Cannot change directory to \"" + missing + "\": No such file or directory");
    }
    test_support::write_file(temp / "file", "x");
    // A regular file at the name also makes ChDir raise; only the exception type is checked here.
    EXPECT_THROW(rtl::ChDir(temp / "file"), rtl::EInOutError);
    rtl::ChDir(temp.str());
    EXPECT_EQ(rtl::GetCurrentDir(), temp.str());
}

// Records the last drive set and reports it back. It starts at 3, so an installed fake is told
// apart from the host's answer of 2.
struct FakeDrives final : rtl::DriveSystem {
    std::int32_t drive = 3;
    void SetDrive(std::int32_t d) override { drive = d; }
    std::int32_t GetDrive() override { return drive; }
};

TEST(Directory, TheHostHasOnlyDriveC) {
    EXPECT_EQ(rtl::GetDrive(), 2);
    // Out-of-range values such as -1 and 25 are passed too; none of them may change what the host
    // reports.
    for (const std::int32_t d : {0, 1, 3, 25, -1}) {
        rtl::SetDrive(d);
        EXPECT_EQ(rtl::GetDrive(), 2) << d;
    }
}

TEST(Directory, ADriveSystemCanBeInstalled) {
    FakeDrives fake;
    rtl::DriveSystem* host = rtl::InstallDriveSystem(&fake);
    EXPECT_EQ(rtl::GetDrive(), 3);
    rtl::SetDrive(0);
    EXPECT_EQ(fake.drive, 0);
    EXPECT_EQ(rtl::GetDrive(), 0);
    // Installing nullptr returns the fake and brings back the host's answer. The pointer kept from
    // the first install is then reinstalled, so later tests see the system that was there before.
    EXPECT_EQ(rtl::InstallDriveSystem(nullptr), &fake);
    EXPECT_EQ(rtl::GetDrive(), 2);
    EXPECT_EQ(rtl::InstallDriveSystem(host), host);
    EXPECT_EQ(rtl::GetDrive(), 2);
}

TEST(Directory, FileAccessExistsAsksForExistenceOnly) {
    TempDir temp;
    // Made with no permission bits at all, so a check that asked for read or write access would
    // fail here; existence alone must still give true.
    test_support::write_file(temp / "locked", "x", std::filesystem::perms{0});
    test_support::write_file(temp / "plain", "x");
    std::filesystem::create_directory(temp / "dir");
    EXPECT_TRUE(rtl::FileAccessExists(temp / "locked"));
    EXPECT_TRUE(rtl::FileAccessExists(temp / "plain"));
    EXPECT_TRUE(rtl::FileAccessExists(temp / "dir"));
    EXPECT_FALSE(rtl::FileAccessExists(temp / "missing"));
    EXPECT_FALSE(rtl::FileAccessExists(""));
    // From inside temp, a bare name resolves against the current directory.
    CurrentDirScope enter(temp.path());
    EXPECT_TRUE(rtl::FileAccessExists("plain"));
}

}  // namespace
