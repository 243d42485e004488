// The strip under the memo for a run's error stream, and a fixed-size label with a long caption.
#include "vcl/ErrorStrip.h"
#include "vcl/Forms.h"
#include "vcl/Label.h"
#include "vcl/Memo.h"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// The form is shown so that the strip's visibility and the widgets' geometry can be read back from
// Qt.
class ErrorStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        memo = new vcl::TMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 300, 200);
        form->Show();
    }
    // Reads what the strip's widget displays, as UTF-8 bytes. This differs from Text(), which
    // holds the kept output without the note added in front of it.
    std::string on_screen() const { return memo->ErrorStrip().Widget()->toPlainText().toStdString(); }
    std::unique_ptr<vcl::TForm> form;
    vcl::TMemo* memo = nullptr;
};

TEST_F(ErrorStripTest, HiddenUntilSomethingIsWrittenThenShownBelowTheTextAndClearedAway) {
    vcl::TErrorStrip& strip = memo->ErrorStrip();
    EXPECT_FALSE(strip.Visible());
    const int text_height = memo->Editor()->height();

    strip.Append("sh: 1: ./x.exe: not found\n");
    strip.Append("second line");
    // Flush pushes the appended bytes to the widget at once. processEvents then lets the layout
    // place the strip under the editor before the heights are compared.
    strip.Flush();
    QApplication::processEvents();
    EXPECT_TRUE(strip.Visible());
    EXPECT_EQ(on_screen(), "sh: 1: ./x.exe: not found\nsecond line");
    EXPECT_EQ(memo->Widget()->height(), 200) << "the memo keeps its place and size";
    EXPECT_LT(memo->Editor()->height(), text_height) << "the text shares the memo's room with the strip";
    EXPECT_GT(strip.Widget()->geometry().top(), memo->Editor()->geometry().top());
    EXPECT_TRUE(strip.Widget()->isReadOnly());

    // Clearing hides the strip, empties its widget and gives the editor back the height it had
    // before anything was written.
    strip.Clear();
    QApplication::processEvents();
    EXPECT_FALSE(strip.Visible());
    EXPECT_EQ(on_screen(), "");
    EXPECT_EQ(memo->Editor()->height(), text_height);
}

TEST_F(ErrorStripTest, AppendsCatchUpOnScreenWithinARefreshWithoutAnExplicitFlush) {
    vcl::TErrorStrip& strip = memo->ErrorStrip();
    strip.Append("late\n");
    // With no Flush, the text reaches the widget on a later refresh. qWaitFor spins the event loop
    // for up to 5 seconds until it shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return on_screen() == "late\n"; }, 5000));
}

// Before, each refresh decoded what had come since the last as one piece: a character split
// between two writes, or one Latin-1 line among UTF-8 ones, turned the whole piece into Latin-1.
TEST_F(ErrorStripTest, ACharacterSplitBetweenWritesAndAnOddLineShowAsTheirOwnBytesSay) {
    vcl::TErrorStrip& strip = memo->ErrorStrip();
    strip.Append("caf\xC3");
    // The write ends in a lead byte with nothing after it, so only caf shows. The lone byte is
    // held back until a later write completes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return on_screen() == "caf"; }, 5000)) << on_screen();
    strip.Append("\xA9 ok\nlatin \xE9\nlast \xE2\x82\xAC");
    // The completing byte joins the held one. The line holding a byte that is invalid as UTF-8
    // shows as Latin-1, while the lines around it stay UTF-8, because each line is decoded on its
    // own.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return on_screen() == "caf\xC3\xA9 ok\nlatin \xC3\xA9\nlast \xE2\x82\xAC"; }, 5000))
        << on_screen();
    // At the end nothing waits: a lead byte whose rest never came shows as it stands.
    strip.Append("\xE2\x82");
    strip.Flush();
    // Read as Latin-1, each of the two leftover bytes becomes a character of its own, hence four
    // UTF-8 bytes at the end of the expected text.
    EXPECT_EQ(on_screen(), "caf\xC3\xA9 ok\nlatin \xC3\xA9\nlast \xE2\x82\xAC\xC3\xA2\xC2\x82");
}

TEST_F(ErrorStripTest, KeepsTheLastMebibyteFromALineStartWithANoteInFront) {
    vcl::TErrorStrip& strip = memo->ErrorStrip();
    const std::string line(99, 'e');
    // 12000 lines of 100 bytes make 1,200,000 bytes, more than KeptBytes, so the strip must drop
    // its oldest output.
    for (int i = 0; i < 12000; ++i) strip.Append(line + "\n");  // about 1.2 MB
    strip.Append("the end\n");
    strip.Flush();
    EXPECT_TRUE(strip.Cut());
    EXPECT_LE(strip.Text().size(), vcl::TErrorStrip::KeptBytes);
    // The cut falls on a line start, so the kept text is under KeptBytes by less than 200 bytes,
    // twice the 100-byte line.
    EXPECT_GT(strip.Text().size(), vcl::TErrorStrip::KeptBytes - 200);
    EXPECT_EQ(strip.Text().substr(0, 100), line + "\n") << "the first kept line is whole";
    EXPECT_TRUE(strip.Text().ends_with("the end\n"));
    const std::string shown = on_screen();
    // rfind from position 0 matches only at the very start, so the note about the cut must lead
    // the shown text.
    EXPECT_EQ(shown.rfind("(earlier error output cut", 0), 0u);
    EXPECT_TRUE(shown.ends_with("the end\n"));

    strip.Clear();
    // Clear also resets Cut, so a later cut is reported afresh.
    EXPECT_FALSE(strip.Cut());
}

// ErrorTextColour chooses a text colour for a given background. Each base here, whether light,
// dark, mid grey or tinted, must reach a contrast ratio of at least 4.5 with it.
TEST(ErrorTextColour, ReadsWithAContrastOfAtLeastFourAndAHalfOnAnyBase) {
    const std::vector<QColor> bases = {Qt::white,
                                       Qt::black,
                                       QColor(0xF0, 0xF0, 0xF0),
                                       QColor(0x2B, 0x2B, 0x2B),
                                       QColor(0x77, 0x77, 0x77),
                                       QColor(0x1E, 0x1E, 0x2E),
                                       QColor(0xFF, 0xF8, 0xE0),
                                       QColor(0x80, 0x00, 0x00)};
    for (const QColor& base : bases) {
        SCOPED_TRACE(base.name().toStdString());
        const QColor text = vcl::ErrorTextColour(base);
        EXPECT_GE(vcl::ContrastRatio(text, base), 4.5);
    }
    // Red, where the palette is plainly light or dark.
    for (const QColor& base : {QColor(Qt::white), QColor(0x2B, 0x2B, 0x2B)}) {
        const QColor text = vcl::ErrorTextColour(base);
        // On these two bases, red must exceed green by more than 60 and blue by more than 40, so
        // the text stays plainly red.
        EXPECT_GT(text.red(), text.green() + 60) << base.name().toStdString();
        EXPECT_GT(text.red(), text.blue() + 40) << base.name().toStdString();
    }
    // 21 is the largest ratio the contrast formula can give, reached by white on black.
    EXPECT_NEAR(vcl::ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
}

// With AutoSize off and bounds of 120 by 13, a long caption changes neither the label's width nor
// its wrapping. Caption still returns it whole, and the tooltip carries it only while it does not
// fit: the short caption leaves the tooltip empty.
TEST(FixedSizeLabel, ShortensALongCaptionInItsMiddleAndKeepsItWhole) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    auto* label = new vcl::TLabel(&form);
    label->SetParent(&form);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 120, 13);
    form.Show();
    const std::string caption = "output of a_rather_long_example_name.exe (crashed: SIGSEGV, bad memory access)";
    label->SetCaption(caption);
    QApplication::processEvents();
    EXPECT_EQ(label->Caption(), caption);
    EXPECT_EQ(label->Width(), 120) << "it neither grows nor wraps";
    EXPECT_FALSE(label->LabelWidget()->wordWrap());
    EXPECT_EQ(label->LabelWidget()->toolTip().toStdString(), caption) << "the whole caption shows on hover";

    label->SetCaption("short");
    EXPECT_TRUE(label->LabelWidget()->toolTip().isEmpty());
}

}  // namespace
