// The source button's two states, and the memo's font.
#include "browser_fixture.h"

#include "vcl/Graphics.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Lines = std::vector<std::string>;

// Fixture with built-in positions "!0.exe" and "!1.exe", "gamma.exe" with a "gamma.cpp" beside it,
// and "nosource.exe" with no source file. run() picks a program and requires that the source
// button has appeared afterwards.
class SourceTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        write_example(examples.path() / "!0.exe", "true");
        write_example(examples.path() / "!1.exe", "true");
        write_example(examples.path() / "gamma.exe", "echo gamma output");
        // The file mixes \r\n and \n line ends, yet the memo check expects three clean lines with
        // no stray carriage return.
        write_file(examples.path() / "gamma.cpp", "int main() {\r\n    return 0;\n}");
        write_example(examples.path() / "nosource.exe", "echo no source");
    }
    void run(const std::string& name) {
        // The list is refilled first so that position_of finds the name in the current folder.
        use_examples();
        pick(position_of(name));
        ASSERT_TRUE(Form1->Button_Src->Visible());
    }
    std::string caption() const { return Form1->Button_Src->Caption(); }
};

// The button toggles. From "Source?" it loads the .cpp and offers "Execute?". From "Execute?" it
// runs the exe again and offers "Source?" back.
TEST_F(SourceTest, SourceThenExecuteThenSourceAgain) {
    run("gamma.exe");
    click_source_button();
    EXPECT_EQ(memo_lines(), Lines({"int main() {", "    return 0;", "}"}));
    EXPECT_EQ(excuse(), "source gamma.cpp");
    EXPECT_EQ(caption(), "Execute?");

    // The script is rewritten before the second click, so the new output proves the exe really ran
    // again.
    write_example(examples.path() / "gamma.exe", "echo second run");
    click_source_button();
    EXPECT_EQ(memo_lines(), Lines({"second run"}));
    EXPECT_EQ(excuse(), "output of gamma.exe");
    EXPECT_EQ(caption(), "Source?");
    EXPECT_TRUE(Form1->Button_Src->Visible());
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// Only a "sorry" box with an OK button appears. The memo keeps the earlier run's output, while the
// label is emptied before the search.
TEST_F(SourceTest, AMissingSourceShowsTheSorryBoxAndChangesNothingElse) {
    run("nosource.exe");
    click_source_button();
    const auto boxes = dialogs(vcl::DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "sorry");
    EXPECT_EQ(boxes[0].text, "nosource.cpp doesn't exist");
    EXPECT_EQ(boxes[0].type, vcl::mtCustom) << "no icon";
    EXPECT_EQ(boxes[0].buttons, vcl::TMsgDlgButtons{vcl::mbOK});
    EXPECT_EQ(memo_lines(), Lines({"no source"}));
    EXPECT_EQ(excuse(), "") << "cleared before the source is looked for";
    EXPECT_EQ(caption(), "Source?");
}

// The source keeps the stem "ALPHA" and takes a lower-case ".cpp", so "ALPHA.EXE" maps to
// "ALPHA.cpp".
TEST_F(SourceTest, ACapitalisedExeLooksForItsSourceWithTheSameStem) {
    write_example(examples.path() / "ALPHA.EXE", "echo ALPHA");
    write_file(examples.path() / "ALPHA.cpp", "// alpha\n");
    run("ALPHA.EXE");
    click_source_button();
    EXPECT_EQ(memo_lines(), Lines({"// alpha"}));
    EXPECT_EQ(excuse(), "source ALPHA.cpp");
}

TEST_F(SourceTest, AFailedRunFromTheExecuteStateKeepsTheStateAndShowsNoBox) {
    run("gamma.exe");
    click_source_button();
    ASSERT_EQ(caption(), "Execute?");
    // With the comspec set to a file that does not exist, the run fails. The memo then holds a
    // single line naming Std~, and the button stays at "Execute?" with no box.
    set_comspec((start.path() / "no-such-interpreter").string());
    click_source_button();
    EXPECT_EQ(memo_lines(), Lines({"Couldn't find Std~"}));
    EXPECT_EQ(excuse(), "");
    EXPECT_EQ(caption(), "Execute?");
    EXPECT_TRUE(Form1->Button_Src->Visible());
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(SourceTest, RefillingLeavesTheButtonAloneAndItActsOnTheNewFirstItem) {
    run("gamma.exe");
    // The start-up folder holds no programs: after the switch nothing is selected.
    presenter.Answer(vcl::mrYes);
    click_check_box();
    ASSERT_TRUE(items().empty());
    EXPECT_TRUE(Form1->Button_Src->Visible());
    EXPECT_EQ(caption(), "Source?");
    click_source_button();
    const auto boxes = dialogs(vcl::DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "oops");
    EXPECT_EQ(boxes[0].text, "Select an exe in the list box!");
    EXPECT_EQ(memo_lines(), Lines({"gamma output"}));
    EXPECT_EQ(caption(), "Source?");

    // Back in the example folder the first program is the one the button now acts on.
    click_check_box();
    // Back in the example folder, position 0 is "!0.exe", which has no .cpp, so the second box
    // names "!0.cpp".
    click_source_button();
    EXPECT_EQ(excuse(), "");
    ASSERT_EQ(dialogs(vcl::DialogKind::MessageBox).size(), 2u);
    EXPECT_EQ(dialogs(vcl::DialogKind::MessageBox)[1].text, "!0.cpp doesn't exist");
}

TEST_F(BrowserTest, FontDialogOpensOnTheMemoFontAndOnlyConfirmingChangesIt) {
    // A cancelled dialog still records what it opened on: Courier New at -12, with no size limits.
    // The memo's font stays the same.
    presenter.CancelFont();
    QTest::mouseClick(Form1->Font_button->PushButton(), Qt::LeftButton);
    const auto fonts = dialogs(vcl::DialogKind::FontDialog);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].font_name, "Courier New");
    EXPECT_EQ(fonts[0].font_height, -12);
    EXPECT_EQ(fonts[0].font_request.min_size, 0);
    EXPECT_EQ(fonts[0].font_request.max_size, 0);
    EXPECT_EQ(Form1->Memo1->Font().Name(), "Courier New");

    vcl::TFont chosen;
    chosen.SetName("Liberation Serif");
    chosen.SetHeight(-20);
    chosen.SetStyle({vcl::fsItalic});
    // A chosen font reaches both the memo's font object and the underlying Qt editor, while the
    // colour stays black.
    presenter.AnswerFont(chosen);
    QTest::mouseClick(Form1->Font_button->PushButton(), Qt::LeftButton);
    EXPECT_EQ(Form1->Memo1->Font().Name(), "Liberation Serif");
    EXPECT_EQ(Form1->Memo1->Font().Height(), -20);
    EXPECT_EQ(Form1->Memo1->Font().Style(), vcl::TFontStyles{vcl::fsItalic});
    EXPECT_EQ(Form1->Memo1->Font().Color(), vcl::clBlack) << "the dialog keeps the memo's colour";
    EXPECT_EQ(Form1->Memo1->TextEdit()->font().family().toStdString(), "Liberation Serif");

    presenter.CancelFont();
    // A later cancelled dialog opens on the previously chosen font and leaves it in place.
    QTest::mouseClick(Form1->Font_button->PushButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs(vcl::DialogKind::FontDialog).back().font_name, "Liberation Serif");
    EXPECT_EQ(Form1->Memo1->Font().Height(), -20);
}

// The real dialog: it opens on the face the memo really shows, and OK without a change keeps the
// memo's font as it was.
TEST_F(BrowserTest, TheFontDialogStartsFromTheFontTheMemoShows) {
    vcl::QtPresenter qt;
    vcl::PresenterScope real(qt);
    // QFontInfo gives the face the memo actually resolved, which may not be the requested Courier
    // New. The dialog must open on that resolved family.
    const QFontInfo memo(Form1->Memo1->Widget()->font());
    QFont opened_on;
    bool seen = false;
    // A zero-delay timer fires once the modal dialog's event loop is running. It finds the visible
    // QFontDialog and accepts it unchanged.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFontDialog*>(w);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            seen = true;
            opened_on = dialog->currentFont();
            dialog->accept();
        }
    });
    QTest::mouseClick(Form1->Font_button->PushButton(), Qt::LeftButton);
    ASSERT_TRUE(seen) << "no font dialog came up";
    EXPECT_EQ(opened_on.family().toStdString(), memo.family().toStdString());
    // The dialog opens bold because the memo's style is fsBold, as checked below.
    EXPECT_TRUE(opened_on.bold());
    EXPECT_EQ(opened_on.pointSize(), memo.pointSize());
    EXPECT_EQ(Form1->Memo1->Font().Name(), "Courier New");
    EXPECT_EQ(Form1->Memo1->Font().Height(), -12);
    EXPECT_EQ(Form1->Memo1->Font().Style(), vcl::TFontStyles{vcl::fsBold});
    EXPECT_EQ(QFontInfo(Form1->Memo1->Widget()->font()).family().toStdString(), memo.family().toStdString());
}

}  // namespace
}  // namespace tamarel_test
