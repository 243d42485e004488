// Which programs the selector lists, and how the browser enters a directory.
#include "browser_fixture.h"

#include "rtl/Convention.h"
#include "rtl/Directory.h"

#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Names = std::vector<std::string>;
using ExampleListTest = BrowserTest;

TEST_F(ExampleListTest, ListsOrdinaryExeFilesSortedWithoutTheSkipList) {
    const fs::path& dir = examples.path();
    for (const char* name :
         {"Zeta.exe", "alpha.exe", "x.EXE", "nulstrip.exe", "notes.txt", "beta.exe.bak", "TAMAREL.EXE", "Numbo.Exe",
          "lexor.exe", "FLOWIT.EXE", "chekko.exe", "tradlo.exe", "textel.exe", "tamarel.exe.cpp", ".hidden.exe"})
        write_example(dir / name, "true");
    fs::create_directory(dir / "demo.exe");
    write_example(dir / "y.exe", "true");
    // Owner read and execute only, with no write permission.
    fs::permissions(dir / "y.exe", fs::perms::owner_read | fs::perms::owner_exec);  // read-only
    use_examples();
    EXPECT_EQ(items(), Names({"alpha.exe", "nulstrip.exe", "x.EXE", "y.exe", "Zeta.exe"}));
    // After a fill with entries, the first one is selected.
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
}

TEST_F(ExampleListTest, AnEmptyFolderLeavesTheSelectorEmpty) {
    use_examples();
    EXPECT_TRUE(items().empty());
    // An empty folder gives no selection, empty text and no dialog.
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(Form1->ComboBox1->Text(), "");
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(ExampleListTest, RefillingReplacesTheDesignTimeItems) {
    // Before FormCreate's first fill the selector held two entries of its own.
    TForm1 fresh(nullptr);
    EXPECT_EQ(fresh.ComboBox1->Items().Count(), 2);
    EXPECT_EQ(fresh.ComboBox1->Items().Strings(0), "All Examples (not really --wyx)");
    EXPECT_EQ(fresh.ComboBox1->Items().Strings(1), "Accumulator");
    EXPECT_EQ(fresh.ComboBox1->Text(), "(none)");

    write_example(examples.path() / "only.exe", "true");
    use_examples();
    EXPECT_EQ(items(), Names({"only.exe"}));
}

TEST_F(ExampleListTest, ADirectoryThatCannotBeEnteredListsTheCurrentOne) {
    write_example(examples.path() / "here.exe", "true");
    use_examples();
    // A folder that does not exist. EnterDirectory leaves the current directory as it was, and
    // FillExampleList lists that directory without any dialog.
    program_directory = (examples.path() / "gone").string() + "/";
    Form1->EnterDirectory();
    Form1->FillExampleList();
    EXPECT_EQ(rtl::GetCurrentDir(), fs::canonical(examples.path()).string());
    EXPECT_EQ(items(), Names({"here.exe"}));
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// Drives as the Windows convention has them: only those in `present` can be chosen.
class FakeDrives : public rtl::DriveSystem {
public:
    explicit FakeDrives(std::vector<std::int32_t> present) : present_(std::move(present)) {}
    // Records each call with the drive number and the current folder's name, then switches only
    // when the drive is in present_. Otherwise current_ is kept.
    void SetDrive(std::int32_t drive) override {
        calls.push_back("drive " + std::to_string(drive) + " in " + fs::current_path().filename().string());
        for (std::int32_t d : present_)
            if (d == drive) current_ = drive;
    }
    std::int32_t GetDrive() override { return current_; }
    std::vector<std::string> calls;

private:
    std::vector<std::int32_t> present_;
    // Starts on drive 2, the number the cases give C.
    std::int32_t current_ = 2;
};

TEST(ChangeDirectory, WindowsPathsChangeTheDriveFirst) {
    TempDir dir;
    const fs::path saved = fs::current_path();
    // Here "C:\" can only be a directory of that name, relative to the current one.
    fs::create_directory(dir.path() / "C:\\");
    struct Case {
        const char* path;
        std::int32_t result;
        std::vector<std::string> calls;
        std::string now_in;  // last component of the current directory afterwards
    };
    const std::string base = dir.path().filename().string();
    // Letters map to drive numbers counted from A at 0, so C is 2, D is 3 and Q is 16. "c:" alone
    // changes only the drive. Q is not present, so the call gives -1 after trying it. "C:\missing"
    // tries C and then fails on the folder. The UNC path touches no drive and fails.
    const std::vector<Case> cases{
        {"C:\\", 0, {"drive 2 in " + base}, "C:\\"},       {"c:", 0, {"drive 2 in " + base}, base},
        {"D:", 0, {"drive 3 in " + base}, base},           {"Q:\\x", -1, {"drive 16 in " + base}, base},
        {"C:\\missing", -1, {"drive 2 in " + base}, base}, {"\\\\server\\share", -1, {}, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Every case starts in dir with a fresh fake drive system. The Windows convention lasts
        // only for this iteration's scope.
        fs::current_path(dir.path());
        FakeDrives drives({2, 3});
        rtl::ConventionScope windows(rtl::PathConvention::Windows);
        rtl::DriveSystem* previous = rtl::InstallDriveSystem(&drives);
        EXPECT_EQ(change_directory(c.path), c.result);
        // The previous drive system is put back straight after the call, before the checks.
        rtl::InstallDriveSystem(previous);
        EXPECT_EQ(drives.calls, c.calls);
        EXPECT_EQ(fs::current_path().filename().string(), c.now_in);
    }
    // Restores the process's working directory that the cases changed.
    fs::current_path(saved);
}

TEST(ChangeDirectory, PosixPathsNeverTouchTheDrive) {
    TempDir dir;
    const fs::path saved = fs::current_path();
    // Under the POSIX convention, a colon is just part of a name. "a:b", "..", and an absolute
    // path all succeed, a missing name gives -1, and SetDrive is never called.
    fs::create_directory(dir.path() / "a:b");
    FakeDrives drives({2});
    rtl::DriveSystem* previous = rtl::InstallDriveSystem(&drives);
    fs::current_path(dir.path());
    EXPECT_EQ(change_directory("a:b"), 0);
    EXPECT_EQ(fs::current_path().filename(), "a:b");
    EXPECT_EQ(change_directory(".."), 0);
    EXPECT_EQ(change_directory("missing"), -1);
    EXPECT_EQ(change_directory(dir.str().c_str()), 0);
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
    rtl::InstallDriveSystem(previous);
    EXPECT_TRUE(drives.calls.empty());
    fs::current_path(saved);
}

}  // namespace
}  // namespace tamarel_test

namespace tamarel_test {
namespace {

TEST_F(ExampleListTest, TheBundledExamplesBeginWithTheBuiltInExampleSoThatNoneHidesBehindIt) {
    // The bundled examples as the build lays them out, picked as a user picks them.
    for (const auto& entry : fs::directory_iterator(TAMAREL_BIN_DIR)) {
        const std::string name = entry.path().filename().string();
        // Names of more than four characters ending in .exe or .cpp are copied from the build
        // folder, so the examples' sources come along too.
        if (name.size() > 4 && (name.ends_with(".exe") || name.ends_with(".cpp")))
            fs::copy_file(entry.path(), examples.path() / name);
    }
    use_examples();
    const Names names = items();
    ASSERT_GE(names.size(), 4u);
    // The two accumulator names sort first, so they take the positions the browser uses for its
    // built-in example.
    EXPECT_EQ(Names(names.begin(), names.begin() + 2), Names({"0_accumulator.exe", "1_accumulator.exe"}));
    for (const std::string builtin : {"0_accumulator", "1_accumulator"})
        EXPECT_TRUE(fs::exists(examples.path() / (builtin + ".cpp"))) << builtin << " has its source beside it";

    // Each prints what the built-in example writes into the memo; every other entry runs.
    pick(0);
    const Names memo = memo_lines();
    // Keeps the first five memo lines that the built-in example wrote.
    const Names builtin_lines(memo.begin(), memo.begin() + 5);
    Form1->Button_Src->Show();
    Form1->Button_Src->SetCaption(execute_caption);
    ASSERT_EQ(selected_name(), "0_accumulator.exe");
    // With the source button shown and captioned execute_caption, clicking it runs the
    // 0_accumulator.exe file itself. The test expects its output to be the same five lines.
    click_source_button();
    EXPECT_EQ(memo_lines(), builtin_lines);
    EXPECT_EQ(excuse(), "output of 0_accumulator.exe");

    // Position 2 is the first entry after the built-in names. It runs as a program and its output
    // is shown.
    pick(2);
    EXPECT_EQ(excuse(), "output of " + names[2]) << "the first example after the built-in names runs";
    EXPECT_EQ(last_run().end, RunEnd::shown);
}

}  // namespace
}  // namespace tamarel_test
