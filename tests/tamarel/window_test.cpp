// The window as start-up leaves it: its controls, their looks, and the two directories.
#include "browser_fixture.h"
#include "test_support/child_process.h"

#include "rtl/Directory.h"
#include "rtl/Text.h"
#include "vcl/Graphics.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <unistd.h>

namespace tamarel_test {
namespace {

using WindowTest = BrowserTest;

// Each control is a direct child of the form, at its designed place and with its designed anchors.
// Label2 is instead aligned to the top, so its width follows the client width.
TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThem) {
    using namespace vcl;
    struct Place {
        const char* name;
        TControl* control;
        int left, top, width, height;
        TAnchors anchors;
    };
    TForm1& f = *Form1;
    // Controls anchored right move with the window's right edge. The memo is anchored on all four
    // sides, so it stretches both ways.
    const std::vector<Place> places{
        {"Label1", f.Label1, 229, 20, 129, 19, {akTop, akRight}},
        {"ComboBox1", f.ComboBox1, 361, 20, 265, 23, {akTop, akRight}},
        {"Button_Src", f.Button_Src, 8, 20, 75, 25, {akLeft, akTop}},
        {"Font_button", f.Font_button, 92, 20, 75, 25, {akLeft, akTop}},
        {"CheckBox_directory", f.CheckBox_directory, 8, 46, 613, 17, {akLeft, akTop, akRight}},
        {"Memo1", f.Memo1, 8, 64, 618, 305, {akLeft, akTop, akRight, akBottom}},
        {"Label_Excuse", f.Label_Excuse, 24, 376, 585, 13, {akLeft, akRight, akBottom}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.control->Parent(), Form1);
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
        EXPECT_EQ(p.control->Anchors(), p.anchors);
    }
    EXPECT_EQ(f.Left(), 213);
    EXPECT_EQ(f.Top(), 173);
    EXPECT_EQ(f.Width(), 640);
    EXPECT_EQ(f.Height(), 419);
    EXPECT_EQ(f.Label2->Align(), alTop);
    EXPECT_EQ(f.Label2->Top(), 0);
    EXPECT_EQ(f.Label2->Height(), 17);
    EXPECT_EQ(f.Label2->Width(), f.ClientWidth());
}

TEST_F(WindowTest, ControlsLookAsDesigned) {
    using namespace vcl;
    TForm1& f = *Form1;
    const std::string caption = f.Caption();
    // The caption must begin with a fixed text followed by exactly seven blanks. The character
    // after them must not be an eighth blank.
    const std::string prefix = "wyx hack of morla1.*" + std::string(7, ' ');
    EXPECT_EQ(caption.substr(0, prefix.size()), prefix);
    ASSERT_GT(caption.size(), prefix.size());
    EXPECT_NE(caption[prefix.size()], ' ') << "seven blanks, then the web address";
    EXPECT_EQ(f.Color(), clBtnFace);
    EXPECT_EQ(f.Font().Name(), "Default");
    EXPECT_EQ(f.Font().Height(), -11);

    struct Look {
        const char* name;
        TControl* control;
        const char* font;
        int height;
        TColor font_color;
        TColor color;
    };
    // All four rows share the bold style checked in the loop, so only the face, height and colours
    // vary.
    const std::vector<Look> looks{
        {"Label2", f.Label2, "Times New Roman", -15, clYellow, clActiveCaption},
        {"Label1", f.Label1, "Times New Roman", -16, clBlack, clMenu},
        {"ComboBox1", f.ComboBox1, "Times New Roman", -12, clBlack, clMenu},
        {"Memo1", f.Memo1, "Courier New", -12, clBlack, clDefault},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.control->Font().Name(), l.font);
        EXPECT_EQ(l.control->Font().Height(), l.height);
        EXPECT_EQ(l.control->Font().Style(), TFontStyles{fsBold});
        EXPECT_EQ(l.control->Font().Color(), l.font_color);
        EXPECT_EQ(l.control->Color(), l.color);
    }
    EXPECT_EQ(f.Label2->Caption(), "Standard Template Library Examples");
    EXPECT_EQ(f.Label2->Alignment(), taCenter);
    EXPECT_EQ(f.Label1->Caption(), "Select Test to Run:");
    EXPECT_EQ(f.Label_Excuse->Caption(), "");
    EXPECT_EQ(f.Label_Excuse->Alignment(), taCenter);
    EXPECT_FALSE(f.Label_Excuse->AutoSize());
    EXPECT_EQ(f.ComboBox1->DropDownCount(), 20);
    EXPECT_EQ(f.ComboBox1->ItemHeight(), 15);
    EXPECT_EQ(f.Button_Src->Caption(), "Source?");
    // The source button starts hidden. The source tests show it visible after a pick.
    EXPECT_FALSE(f.Button_Src->Visible());
    EXPECT_EQ(f.Font_button->Caption(), "memo font");
    EXPECT_EQ(f.CheckBox_directory->Caption(), "program directory");
    EXPECT_TRUE(f.CheckBox_directory->Checked());
    EXPECT_TRUE(f.Memo1->ReadOnly());
    EXPECT_EQ(f.Memo1->ScrollBars(), ssBoth);
    EXPECT_TRUE(f.Memo1->WordWrap());
    EXPECT_EQ(f.FontDialog->MinFontSize(), 0);
    EXPECT_EQ(f.FontDialog->MaxFontSize(), 0);
}

TEST_F(WindowTest, TabOrderRunsFromTheMemo) {
    TForm1& f = *Form1;
    EXPECT_EQ(f.Memo1->TabOrder(), 0);
    EXPECT_EQ(f.ComboBox1->TabOrder(), 1);
    EXPECT_EQ(f.Button_Src->TabOrder(), 2);
    EXPECT_EQ(f.Font_button->TabOrder(), 3);
    EXPECT_EQ(f.CheckBox_directory->TabOrder(), 4);

    // The Tab key walks that order, passing over the hidden source button.
    const std::vector<QWidget*> expected{f.ComboBox1->Widget(), f.Font_button->Widget(), f.CheckBox_directory->Widget(),
                                         f.Memo1->Widget()};
    f.Memo1->SetFocus();
    for (QWidget* next : expected) {
        QTest::keyClick(f.Widget()->focusWidget(), Qt::Key_Tab);
        QWidget* now = f.Widget()->focusWidget();
        // Focus can land on an inner child of the expected widget, so a descendant also counts.
        EXPECT_TRUE(now == next || next->isAncestorOf(now)) << "focus went to " << now->metaObject()->className();
    }
}

TEST_F(WindowTest, MemoStartsWithOutputHereAndSevenHundredFortyNineEmptyLines) {
    const std::vector<std::string> lines = memo_lines();
    // 750 lines in all: "Output Here" followed by 749 empty lines.
    ASSERT_EQ(lines.size(), 750u);
    EXPECT_EQ(lines[0], "Output Here");
    for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i], "") << "line " << i;
}

TEST_F(WindowTest, StartUpRecordsBothDirectoriesAndEntersTheProgramsOwn) {
    // The fixture created the window while the start folder was current.
    EXPECT_EQ(start_directory, fs::canonical(start.path()).string());
    const std::string program_file = test_support::self_program().string();
    // The expected directory is the test program's folder with its trailing slash: /a/b/prog gives
    // /a/b/.
    EXPECT_EQ(program_directory, program_file.substr(0, program_file.rfind('/') + 1));
    // GetCurrentDir has no trailing slash, hence the one appended. Start-up has made the program
    // directory current.
    EXPECT_EQ(rtl::GetCurrentDir() + "/", program_directory);
}

TEST_F(WindowTest, AfterStartUpTheFirstNameShowsButNothingHasRun) {
    write_example(examples.path() / "beta.exe", "touch ran_beta");
    write_example(examples.path() / "alpha.exe", "touch ran_alpha");
    use_examples();
    // "alpha.exe" was written after "beta.exe" yet sits at index 0, so the list is sorted by name.
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(Form1->ComboBox1->Text(), "alpha.exe");
    EXPECT_EQ(memo_lines().front(), "Output Here");
    EXPECT_EQ(excuse(), "");
    EXPECT_FALSE(Form1->Button_Src->Visible());
    EXPECT_TRUE(presenter.Dialogs().empty());
    // No marker file and no Std~ exist, so filling the list ran nothing.
    EXPECT_FALSE(fs::exists(examples.path() / "ran_alpha"));
    EXPECT_FALSE(fs::exists(examples.path() / "Std~"));
}

}  // namespace
}  // namespace tamarel_test
