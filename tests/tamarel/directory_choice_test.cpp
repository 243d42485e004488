// The check box that switches between the program's folder and the start-up folder.
#include "browser_fixture.h"

#include "rtl/Directory.h"

#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Names = std::vector<std::string>;

// Each test starts with one example in the program folder, one in the start-up folder, the program
// folder entered, and memo text set so a test can check that a refill leaves it alone.
class DirectoryChoiceTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        write_example(examples.path() / "in_program_folder.exe", "echo program folder");
        write_example(start.path() / "in_start_folder.exe", "echo start folder");
        add_nulstrip(start.path());
        use_examples();
        Form1->Memo1->SetText("shown before");
    }
    std::string cwd() const { return rtl::GetCurrentDir(); }
    // The exact confirmation text, with start_directory in double quotes. Tests compare the
    // presenter's recorded text with it.
    std::string question() const {
        return "You sure \"" + start_directory + "\" contains appropriate files? Go ahead?";
    }
    bool checked() const { return Form1->CheckBox_directory->Checked(); }
};

TEST_F(DirectoryChoiceTest, UntickingAsksAndYesEntersTheStartUpFolder) {
    presenter.Answer(vcl::mrYes);
    click_check_box();
    ASSERT_EQ(presenter.Dialogs().size(), 1u);
    const auto& asked = presenter.Last();
    EXPECT_EQ(asked.kind, vcl::DialogKind::MessageDlg);
    EXPECT_EQ(asked.text, question());
    EXPECT_EQ(asked.type, vcl::mtConfirmation);
    EXPECT_EQ(asked.buttons, (vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}));
    EXPECT_FALSE(checked());
    EXPECT_EQ(cwd(), start_directory);
    // After Yes, the list holds only the start folder's example and selects its first item. The
    // memo keeps its text and in_directory_click is back to false.
    EXPECT_EQ(items(), Names({"in_start_folder.exe"}));
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(memo_lines(), Names({"shown before"})) << "a refill runs nothing";
    EXPECT_FALSE(in_directory_click);
}

TEST_F(DirectoryChoiceTest, NoOrClosingTicksTheBoxAgainWithoutASecondQuestion) {
    // No and Cancel, which is what closing the box gives, both lead to the same result. The
    // presenter is cleared for each answer, so one recorded dialog shows that re-ticking did not
    // ask again.
    for (vcl::TModalResult answer : {vcl::mrNo, vcl::mrCancel}) {
        SCOPED_TRACE(answer);
        presenter.Clear();
        presenter.Answer(answer);
        click_check_box();
        EXPECT_EQ(presenter.Dialogs().size(), 1u);
        EXPECT_TRUE(checked());
        EXPECT_EQ(cwd(), fs::canonical(examples.path()).string());
        EXPECT_EQ(items(), Names({"in_program_folder.exe"}));
        EXPECT_FALSE(in_directory_click);
    }
}

TEST_F(DirectoryChoiceTest, TickingNeverAsksAndReturnsToTheProgramFolder) {
    presenter.Answer(vcl::mrYes);
    click_check_box();
    // The first click switched to the start-up folder. Clearing the presenter here lets the second
    // click prove it asks nothing.
    presenter.Clear();
    click_check_box();
    EXPECT_TRUE(presenter.Dialogs().empty());
    EXPECT_TRUE(checked());
    EXPECT_EQ(cwd(), fs::canonical(examples.path()).string());
    EXPECT_EQ(items(), Names({"in_program_folder.exe"}));
}

TEST_F(DirectoryChoiceTest, TheQuestionComesEvenWhenBothFoldersAreTheSame) {
    // Points program_directory at the start folder, with a trailing slash, and enters it, so both
    // folders name the same place.
    program_directory = start_directory + "/";
    Form1->EnterDirectory();
    presenter.Answer(vcl::mrNo);
    click_check_box();
    ASSERT_EQ(presenter.Dialogs().size(), 1u);
    EXPECT_EQ(presenter.Last().text, question());
}

TEST_F(DirectoryChoiceTest, AStartUpFolderThatIsGoneLeavesTheBoxUntickedAndListsTheCurrentFolder) {
    const std::string gone = start_directory;
    // A path under the start folder that does not exist. After Yes, the box ends unticked, the
    // directory is unchanged, and the question is the only dialog.
    start_directory = (start.path() / "removed").string();
    presenter.Answer(vcl::mrYes);
    click_check_box();
    EXPECT_FALSE(checked());
    EXPECT_EQ(cwd(), fs::canonical(examples.path()).string());
    EXPECT_EQ(items(), Names({"in_program_folder.exe"}));
    EXPECT_EQ(presenter.Dialogs().size(), 1u) << "nothing is reported";
    // Puts back the real start folder before the test ends.
    start_directory = gone;
}

TEST_F(DirectoryChoiceTest, AfterASwitchExamplesRunAndCaptureInTheNewFolder) {
    // !0.exe and !1.exe give the start folder the same leading entries the other fixtures use.
    write_example(start.path() / "!0.exe", "true");
    write_example(start.path() / "!1.exe", "true");
    presenter.Answer(vcl::mrYes);
    click_check_box();
    pick(position_of("in_start_folder.exe"));
    EXPECT_EQ(memo_lines(), Names({"start folder"}));
    // The captured output lands as Std~ in the new folder, with CRLF line ends, and no Std~
    // appears in the program folder.
    EXPECT_EQ(read_file(start.path() / "Std~"), "start folder\r\n");
    EXPECT_FALSE(fs::exists(examples.path() / "Std~"));
}

}  // namespace
}  // namespace tamarel_test
