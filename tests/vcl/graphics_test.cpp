/*
 * Tests the conversions between TColor, TFont and their Qt counterparts. Colours convert both
 * ways, with system colours taken from the application palette. Font height and point size convert
 * at 96 pixels per inch. Assign copies a font with a single change notice, and the canvas measures
 * text with its current font.
 */
#include "vcl/Graphics.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include <vector>

namespace {

using namespace vcl;

TEST(Colors, FixedColoursAreBlueGreenRedBytes) {
    struct Case {
        TColor color;
        QColor rgb;
    };
    // A TColor keeps red in its low byte and blue in its high byte, so 0x123456 is red 0x56, green
    // 0x34 and blue 0x12. Each case is converted both ways.
    const std::vector<Case> cases = {
        {clBlack, QColor(0, 0, 0)},           {clYellow, QColor(255, 255, 0)}, {clRed, QColor(255, 0, 0)},
        {clBlue, QColor(0, 0, 255)},          {clNavy, QColor(0, 0, 128)},     {clWhite, QColor(255, 255, 255)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToQColor(c.color), c.rgb) << std::hex << c.color;
        EXPECT_EQ(FromQColor(c.rgb), c.color) << std::hex << c.color;
    }
}

TEST(Colors, SystemColoursFollowThePalette) {
    const QPalette palette = QGuiApplication::palette();
    // System colours are not fixed values but follow the current QPalette roles, while clDefault
    // and clNone give an invalid QColor.
    EXPECT_EQ(ToQColor(clBtnFace), palette.color(QPalette::Button));
    EXPECT_EQ(ToQColor(clWindow), palette.color(QPalette::Base));
    EXPECT_EQ(ToQColor(clWindowText), palette.color(QPalette::Text));
    EXPECT_EQ(ToQColor(clActiveCaption), palette.color(QPalette::Highlight));
    EXPECT_EQ(ToQColor(clMenu), palette.color(QPalette::Window));
    EXPECT_FALSE(ToQColor(clDefault).isValid());
    EXPECT_FALSE(ToQColor(clNone).isValid());
}

TEST(Font, HeightAndPointSizeConvertAtNinetySixPixelsPerInch) {
    struct Case {
        std::int32_t height;
        std::int32_t size;
    };
    // A negative Height is in pixels, and at 96 pixels per inch a point is 4/3 of a pixel. So 12
    // pixels make 9 points; 11 (8.25) rounds to 8, 13 (9.75) to 10, 15 (11.25) to 11, and 0 stays
    // 0.
    for (const Case& c : std::vector<Case>{{-11, 8}, {-12, 9}, {-13, 10}, {-16, 12}, {-15, 11}, {0, 0}}) {
        TFont f;
        f.SetHeight(c.height);
        EXPECT_EQ(f.Size(), c.size) << c.height;
    }
    TFont f;
    f.SetSize(9);
    // The way back: 9 points times 4/3 gives 12 pixels, stored negative.
    EXPECT_EQ(f.Height(), -12);
}

TEST(Font, NegativeHeightIsTheEmSizePositiveTheCellHeight) {
    TFont f;
    f.SetName("Liberation Serif");
    f.SetHeight(-15);
    // A negative height becomes the QFont pixel size directly. A positive one is the whole cell
    // height, so the pixel size chosen is smaller and the metrics height comes within 2 pixels of
    // 30.
    EXPECT_EQ(f.ToQFont().pixelSize(), 15);
    f.SetHeight(30);
    const QFont cell = f.ToQFont();
    EXPECT_LT(cell.pixelSize(), 30);
    EXPECT_NEAR(QFontMetrics(cell).height(), 30, 2);
}

TEST(Font, StyleAndPitchReachTheQtFont) {
    TFont f;
    // Both styles and the fixed pitch must appear on the QFont; italic and strike-out, which were
    // not set, must stay off.
    f.SetStyle({fsBold, fsUnderline});
    f.SetPitch(fpFixed);
    const QFont q = f.ToQFont();
    EXPECT_TRUE(q.bold());
    EXPECT_FALSE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());
    EXPECT_TRUE(q.fixedPitch());
}

TEST(Font, AssignCopiesEveryAttributeAndNotifiesOnce) {
    TFont source;
    source.SetName("Courier New");
    source.SetHeight(-12);
    source.SetStyle({fsBold, fsItalic, fsStrikeOut});
    source.SetColor(clBlack);
    source.SetPitch(fpFixed);
    source.SetCharset(ANSI_CHARSET);
    TFont target;
    int changes = 0;
    target.OnChange = [&] { ++changes; };
    // Assign copies all six attributes with one OnChange in total, not one per attribute, and
    // leaves the target's own handler in place.
    target.Assign(source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target.Name(), "Courier New");
    EXPECT_EQ(target.Height(), -12);
    EXPECT_EQ(target.Style(), (TFontStyles{fsBold, fsItalic, fsStrikeOut}));
    EXPECT_EQ(target.Color(), clBlack);
    EXPECT_EQ(target.Pitch(), fpFixed);
    EXPECT_EQ(target.Charset(), ANSI_CHARSET);
    EXPECT_TRUE(static_cast<bool>(target.OnChange));
    target.SetHeight(-12);  // no change, no notice
    EXPECT_EQ(changes, 1);
}

TEST(Font, QtFontComesBackWithNameSizeAndStyleColourKept) {
    TFont f;
    f.SetColor(clRed);
    QFont q(QStringLiteral("Liberation Mono"));
    q.setPointSize(12);
    q.setItalic(true);
    q.setFixedPitch(true);
    // SetQFont takes the name, size, style and pitch from the QFont but keeps the colour set
    // before it. 12 points make a height of -16 pixels.
    f.SetQFont(q);
    EXPECT_EQ(f.Name(), "Liberation Mono");
    EXPECT_EQ(f.Height(), -16);
    EXPECT_EQ(f.Style(), TFontStyles{fsItalic});
    EXPECT_EQ(f.Pitch(), fpFixed);
    EXPECT_EQ(f.Color(), clRed);
}

TEST(Canvas, TextGrowsWiderWithMoreCharactersAndTallerWithALargerFont) {
    TCanvas canvas;
    canvas.Font().SetName("Liberation Serif");
    canvas.Font().SetHeight(-12);
    // An empty string measures 0. Beyond that, only orderings are checked: more characters or a
    // larger font give a greater width or height.
    EXPECT_EQ(canvas.TextWidth(""), 0);
    const auto w1 = canvas.TextWidth("Tovak");
    const auto w2 = canvas.TextWidth("Tovak Tovak");
    EXPECT_GT(w1, 0);
    EXPECT_GT(w2, w1);
    const auto h = canvas.TextHeight("x");
    EXPECT_GE(h, 12);
    canvas.Font().SetHeight(-24);
    EXPECT_GT(canvas.TextHeight("x"), h);
    EXPECT_GT(canvas.TextWidth("Tovak"), w1);
}

}  // namespace
