// The source button's two states, and the memo's font.
#include "browser_fixture.h"

#include "vcl/Graphics.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Lines = std::vector<std::string>;

class SourceTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        write_example(examples.path() / "!0.exe", "true");
        write_example(examples.path() / "!1.exe", "true");
        write_example(examples.path() / "gamma.exe", "echo gamma output");
        write_file(examples.path() / "gamma.cpp", "int main() {\r\n    return 0;\n}");
        write_example(examples.path() / "nosource.exe", "echo no source");
    }
    void run(const std::string& name) {
        use_examples();
        pick(position_of(name));
        ASSERT_TRUE(Form1->Button_Src->Visible());
    }
    std::string caption() const { return Form1->Button_Src->Caption(); }
};

TEST_F(SourceTest, SourceThenExecuteThenSourceAgain) {
    run("gamma.exe");
    click_source_button();
    EXPECT_EQ(memo_lines(), Lines({"int main() {", "    return 0;", "}"}));
    EXPECT_EQ(excuse(), "source gamma.cpp");
    EXPECT_EQ(caption(), "Execute?");

    write_example(examples.path() / "gamma.exe", "echo second run");
    click_source_button();
    EXPECT_EQ(memo_lines(), Lines({"second run"}));
    EXPECT_EQ(excuse(), "output of gamma.exe");
    EXPECT_EQ(caption(), "Source?");
    EXPECT_TRUE(Form1->Button_Src->Visible());
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// The styles the view gives the text, one per byte, after colouring all of it.
std::vector<int> styles_shown() {
    QsciScintilla* editor = Form1->Memo1->Editor();
    editor->SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    std::vector<int> styles;
    const long length = editor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    for (long at = 0; at < length; ++at)
        styles.push_back(
            static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(at))));
    return styles;
}

TEST_F(SourceTest, OnlyTheSourceViewIsColouredAsCppInTheMemoFont) {
    write_example(examples.path() / "gamma.exe", "echo 'int x = 1; // not code'");
    run("gamma.exe");
    for (int style : styles_shown()) ASSERT_EQ(style, 0) << "output is plain";

    click_source_button();
    ASSERT_EQ(Form1->Memo1->Syntax(), vcl::msCpp);
    const std::vector<int> styles = styles_shown();
    QsciScintilla* editor = Form1->Memo1->Editor();
    const int keyword = styles.at(0);  // "int" of "int main()"
    const int plain = styles.at(4);    // "main"
    EXPECT_NE(keyword, plain);
    auto fore = [&](int style) {
        return editor->SendScintilla(QsciScintilla::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
    };
    EXPECT_NE(fore(keyword), fore(plain)) << "keywords stand out";
    // Both in the memo's family, at its size.
    QsciLexer* lexer = editor->lexer();
    ASSERT_NE(lexer, nullptr);
    const QFont memo_font = Form1->Memo1->Font().ToQFont();
    for (int style : {keyword, plain}) {
        EXPECT_EQ(lexer->font(style).family(), memo_font.family());
        EXPECT_NEAR(lexer->font(style).pointSizeF() * editor->logicalDpiY() / 72.0, memo_font.pixelSize(), 0.5);
    }

    click_source_button();  // runs it again: plain output
    EXPECT_EQ(Form1->Memo1->Syntax(), vcl::msPlain);
    for (int style : styles_shown()) ASSERT_EQ(style, 0) << "output is plain";
}

TEST_F(SourceTest, SourceColoursStayReadableOnADarkPalette) {
    QPalette dark = Form1->Memo1->Editor()->palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    Form1->Memo1->Editor()->setPalette(dark);
    run("gamma.exe");
    click_source_button();
    QsciLexer* lexer = Form1->Memo1->Editor()->lexer();
    ASSERT_NE(lexer, nullptr);
    for (int style = 0; style < 32; ++style) {
        if (lexer->description(style).isEmpty()) continue;
        EXPECT_GT(lexer->color(style).lightness() - lexer->paper(style).lightness(), 80)
            << lexer->description(style).toStdString();
    }
}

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
    click_source_button();
    EXPECT_EQ(excuse(), "");
    ASSERT_EQ(dialogs(vcl::DialogKind::MessageBox).size(), 2u);
    EXPECT_EQ(dialogs(vcl::DialogKind::MessageBox)[1].text, "!0.cpp doesn't exist");
}

TEST_F(BrowserTest, FontDialogOpensOnTheMemoFontAndOnlyConfirmingChangesIt) {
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
    presenter.AnswerFont(chosen);
    QTest::mouseClick(Form1->Font_button->PushButton(), Qt::LeftButton);
    EXPECT_EQ(Form1->Memo1->Font().Name(), "Liberation Serif");
    EXPECT_EQ(Form1->Memo1->Font().Height(), -20);
    EXPECT_EQ(Form1->Memo1->Font().Style(), vcl::TFontStyles{vcl::fsItalic});
    EXPECT_EQ(Form1->Memo1->Font().Color(), vcl::clBlack) << "the dialog keeps the memo's colour";
    EXPECT_EQ(Form1->Memo1->Editor()->font().family().toStdString(), "Liberation Serif");

    presenter.CancelFont();
    QTest::mouseClick(Form1->Font_button->PushButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs(vcl::DialogKind::FontDialog).back().font_name, "Liberation Serif");
    EXPECT_EQ(Form1->Memo1->Font().Height(), -20);
}

// The real dialog: it opens on the face the memo really shows, and OK without a change keeps the
// memo's font as it was.
TEST_F(BrowserTest, TheFontDialogStartsFromTheFontTheMemoShows) {
    vcl::QtPresenter qt;
    vcl::PresenterScope real(qt);
    const QFontInfo memo(Form1->Memo1->Widget()->font());
    QFont opened_on;
    bool seen = false;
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
    EXPECT_TRUE(opened_on.bold());
    EXPECT_EQ(opened_on.pointSize(), memo.pointSize());
    EXPECT_EQ(Form1->Memo1->Font().Name(), "Courier New");
    EXPECT_EQ(Form1->Memo1->Font().Height(), -12);
    EXPECT_EQ(Form1->Memo1->Font().Style(), vcl::TFontStyles{vcl::fsBold});
    EXPECT_EQ(QFontInfo(Form1->Memo1->Widget()->font()).family().toStdString(), memo.family().toStdString());
}

}  // namespace
}  // namespace tamarel_test
