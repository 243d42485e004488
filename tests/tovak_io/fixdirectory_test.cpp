// fixdirectory enters the program's directory once per run. Its once-mark lives for the whole
// process, so each case runs in a fresh child: this test program started again with one test.
#include "Tovak/Tovak.h"

#include "internal/library_state.h"
#include "test_support/child_process.h"
#include "test_support/current_dir_scope.h"
#include "test_support/deep_directory.h"
#include "test_support/temp_dir.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::self_program;
using test_support::TempDir;

bool in_child() { return std::getenv("TOVAK_IO_CHILD") != nullptr; }

std::string deslashed(std::string directory) {
    Tovak::deslash(directory);
    return directory;
}

// In the child: the first call enters the program directory, a later one does nothing.
TEST(FixdirectoryChild, EntersTheProgramDirectoryOnce) {
    if (!in_child()) GTEST_SKIP() << "runs as a child of Fixdirectory.*";
    vcl::ScriptedPresenter presenter;
    vcl::PresenterScope scope(presenter);
    const fs::path started_in = fs::current_path();
    Tovak::fixdirectory();
    EXPECT_EQ(fs::current_path().string(), deslashed(Tovak::pgmdir()));
    fs::current_path(started_in);
    Tovak::fixdirectory();
    EXPECT_EQ(fs::current_path(), started_in);
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// In the child, a copy of the test program: its directory is removed before the call.
TEST(FixdirectoryChild, ReportsAnUnenterableDirectoryOnceAndStaysPut) {
    if (!in_child()) GTEST_SKIP() << "runs as a child of Fixdirectory.*";
    vcl::ScriptedPresenter presenter;
    vcl::PresenterScope scope(presenter);
    const std::string directory = deslashed(Tovak::pgmdir());
    ASSERT_EQ(directory, fs::path(self_program()).parent_path().string());
    fs::remove_all(directory);
    const fs::path started_in = fs::current_path();

    Tovak::fixdirectory();
    EXPECT_EQ(fs::current_path(), started_in);
    ASSERT_EQ(presenter.Dialogs().size(), 1u);
    const auto& box = presenter.Last();
    EXPECT_EQ(box.kind, vcl::DialogKind::MessageDlg);
    EXPECT_EQ(box.text, "Unscheduled error: chdir(" + directory + ") failed; sorry.");
    EXPECT_EQ(box.type, vcl::mtError);
    EXPECT_EQ(box.buttons, vcl::TMsgDlgButtons{vcl::mbOK});
    EXPECT_EQ(box.help_context, 0);

    Tovak::fixdirectory();  // tried once already: no second attempt, no second box
    EXPECT_EQ(presenter.Dialogs().size(), 1u);
}

// In the child, a copy of the test program whose full name is too long for the system to report.
TEST(FixdirectoryChild, AProgramWhoseNameCannotBeReadHasNoDirectoryToEnter) {
    if (!in_child()) GTEST_SKIP() << "runs as a child of Fixdirectory.*";
    vcl::ScriptedPresenter presenter;
    vcl::PresenterScope scope(presenter);
    const fs::path started_in = fs::current_path();
    EXPECT_EQ(Tovak::pgmdir(), "");
    EXPECT_EQ(Tovak::detail::program_directory, "");  // nothing cached
    Tovak::fixdirectory();
    EXPECT_EQ(fs::current_path(), started_in);
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// Runs `program` (a copy of this test program) with only the child test `test`, in `cwd`, with
// TOVAK_IO_CHILD set so that the test does its work instead of skipping.
void expect_child_passes(const std::string& program, const std::string& test, const fs::path& cwd) {
    ChildProcess child({program, "--gtest_filter=FixdirectoryChild." + test},
                       {.env = {"TOVAK_IO_CHILD=1"}, .cwd = cwd, .error = test_support::Stream::same_as_output()});
    const std::string output = child.read_rest();
    EXPECT_EQ(child.wait(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(Fixdirectory, EntersTheProgramDirectoryOnlyOnTheFirstCall) {
    TempDir cwd;
    expect_child_passes(self_program(), "EntersTheProgramDirectoryOnce", cwd.path());
}

TEST(Fixdirectory, ShowsOneErrorBoxWhenTheProgramDirectoryCannotBeEntered) {
    TempDir cwd;
    TempDir program_dir;
    // A directory name with '%' in it must reach the box as it is.
    const fs::path copy = program_dir.path() / "100% sure" / "test_tovak_io";
    fs::create_directories(copy.parent_path());
    fs::copy_file(self_program(), copy);
    fs::permissions(copy, fs::perms::owner_all);
    expect_child_passes(copy.string(), "ReportsAnUnenterableDirectoryOnceAndStaysPut", cwd.path());
}

TEST(Fixdirectory, DoesNothingForAProgramWhoseNameIsTooLongToRead) {
    const test_support::CurrentDirScope saved_cwd;
    TempDir parent;
    TempDir cwd;
    const test_support::DeepDirectory deep(parent.path(), PATH_MAX + 100);
    fs::copy_file(self_program(), "test_tovak_io");
    fs::permissions("test_tovak_io", fs::perms::owner_all);
    // Started through a descriptor opened from its own directory: no call ever names the whole
    // path, and the child runs in a directory of ordinary length.
    const int program = ::open("test_tovak_io", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(program, 0);
    expect_child_passes("/proc/self/fd/" + std::to_string(program),
                        "AProgramWhoseNameCannotBeReadHasNoDirectoryToEnter", cwd.path());
    ::close(program);
}

}  // namespace
