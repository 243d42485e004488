/*
 * Converts between TColor numbers and Qt colours and gives TFont and TCanvas their Qt form. A
 * TColor holds red in its low byte, then green, then blue. A top byte of 0xFF marks a system
 * colour whose low byte indexes system_colors, read from the application palette or, without a
 * GUI, from stand_in. TFont keeps its size as a pixel height, negative for the em size and
 * positive for the cell height, and calls OnChange after each real change.
 */
#include "vcl/Graphics.h"

#include "vcl/QtText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vcl {

namespace {

bool have_gui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

struct SystemColor {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    // A QRgb, read as 0xRRGGBB, not in TColor's byte order.
    QRgb stand_in;  // without a GUI: the classic desktop's value
};

// The desktop's colour for each system colour number that has a counterpart in Qt's palette.
constexpr SystemColor system_colors[] = {
    {0, QPalette::Active, QPalette::Mid, 0xC0C0C0},
    {1, QPalette::Active, QPalette::Dark, 0x008080},
    {2, QPalette::Active, QPalette::Highlight, 0x000080},
    {3, QPalette::Inactive, QPalette::Highlight, 0x808080},
    {4, QPalette::Active, QPalette::Window, 0xC0C0C0},
    {5, QPalette::Active, QPalette::Base, 0xFFFFFF},
    {6, QPalette::Active, QPalette::Shadow, 0x000000},
    {7, QPalette::Active, QPalette::WindowText, 0x000000},
    {8, QPalette::Active, QPalette::Text, 0x000000},
    {9, QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},
    {13, QPalette::Active, QPalette::Highlight, 0x000080},
    {14, QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},
    {15, QPalette::Active, QPalette::Button, 0xC0C0C0},
    {16, QPalette::Active, QPalette::Dark, 0x808080},
    {17, QPalette::Disabled, QPalette::Text, 0x808080},
    {18, QPalette::Active, QPalette::ButtonText, 0x000000},
    {23, QPalette::Active, QPalette::ToolTipText, 0x000000},
    {24, QPalette::Active, QPalette::ToolTipBase, 0xFFFFE1},
};

// Rounds a * b / c half away from zero.
std::int32_t mul_div(std::int32_t a, std::int32_t b, std::int32_t c) {
    // The product is taken in double so that it cannot overflow 32 bits; lround breaks halves away
    // from zero, so -8.5 becomes -9.
    const double exact = static_cast<double>(a) * b / c;
    return static_cast<std::int32_t>(std::lround(exact));
}

}  // namespace

QColor ToQColor(TColor color) {
    if (color == clNone || color == clDefault) return QColor();
    const auto bits = static_cast<std::uint32_t>(color);
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        const int index = static_cast<int>(bits & 0xFFu);
        for (const SystemColor& s : system_colors) {
            if (s.index != index) continue;
            if (have_gui()) return QGuiApplication::palette().color(s.group, s.role);
            return QColor::fromRgb(s.stand_in);
        }
        // A system number missing from the table falls back to the window colour.
        return have_gui() ? QGuiApplication::palette().color(QPalette::Window) : QColor(0xC0, 0xC0, 0xC0);
    }
    // Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

TColor FromQColor(const QColor& color) {
    // An invalid colour comes back as clNone, and any valid one as a plain RGB number, so system
    // colours and alpha are lost.
    if (!color.isValid()) return clNone;
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(static_cast<std::uint32_t>(rgb.red()) | static_cast<std::uint32_t>(rgb.green()) << 8 |
                               static_cast<std::uint32_t>(rgb.blue()) << 16);
}

TFont::TFont() : name_("Default"), height_(-11), color_(clWindowText) {}

void TFont::changed() {
    if (OnChange) OnChange();
}

void TFont::SetName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    changed();
}

void TFont::SetHeight(std::int32_t height) {
    if (height == height_) return;
    height_ = height;
    changed();
}

// Were PixelsPerInch 96, height -11 would give -lround(-8.25) = 8 points; a positive height gives
// a negative size.
std::int32_t TFont::Size() const { return -mul_div(height_, 72, PixelsPerInch); }

void TFont::SetSize(std::int32_t points) { SetHeight(-mul_div(points, PixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    changed();
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset == charset_) return;
    charset_ = charset;
    changed();
}

// Copies every font field at once and fires OnChange a single time, even when nothing differed;
// assigning a font to itself does nothing.
void TFont::Assign(const TFont& source) {
    if (&source == this) return;
    name_ = source.name_;
    height_ = source.height_;
    style_ = source.style_;
    color_ = source.color_;
    pitch_ = source.pitch_;
    charset_ = source.charset_;
    changed();
}

QFont TFont::ToQFont() const {
    QFont font;
    if (!name_.empty() && name_ != "Default") font.setFamily(ToQString(name_));
    if (pitch_ == fpFixed) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    font.setBold(style_.Contains(fsBold));
    font.setItalic(style_.Contains(fsItalic));
    font.setUnderline(style_.Contains(fsUnderline));
    font.setStrikeOut(style_.Contains(fsStrikeOut));
    // A negative height is the em in pixels; zero sets no size and keeps Qt's default.
    if (height_ < 0) {
        font.setPixelSize(-height_);
    } else if (height_ > 0) {
        // A cell height: scale the em size by the family's em-to-cell ratio.
        int em = height_;
        if (have_gui()) {
            QFont probe = font;
            probe.setPixelSize(100);
            const int cell = QFontMetrics(probe).height();
            // Example: a cell of 117 pixels at a 100-pixel em turns height 14 into an em of
            // lround(1400 / 117) = 12. Without a GUI, the cell height is used as the em.
            if (cell > 0) em = std::max(1, static_cast<int>(std::lround(height_ * 100.0 / cell)));
        }
        font.setPixelSize(em);
    }
    return font;
}

void TFont::SetQFont(const QFont& font) {
    name_ = FromQString(font.family());
    // A pixel size wins over a point size, and with neither the height is kept; colour and charset
    // stay as they were.
    if (font.pixelSize() > 0) {
        height_ = -font.pixelSize();
    } else if (font.pointSizeF() > 0) {
        height_ = -static_cast<std::int32_t>(std::lround(font.pointSizeF() * PixelsPerInch / 72.0));
    }
    TFontStyles style;
    if (font.bold()) style += fsBold;
    if (font.italic()) style += fsItalic;
    if (font.underline()) style += fsUnderline;
    if (font.strikeOut()) style += fsStrikeOut;
    style_ = style;
    // Only fpFixed is reset on a proportional font; another pitch stays.
    if (font.fixedPitch()) {
        pitch_ = fpFixed;
    } else if (pitch_ == fpFixed) {
        pitch_ = fpDefault;
    }
    changed();
}

std::int32_t TCanvas::TextWidth(const std::string& text) const {
    if (have_gui()) return QFontMetrics(font_.ToQFont()).horizontalAdvance(ToQString(text));
    // Without a GUI, each byte counts as half an em and at least one pixel: height -11 gives 5 per
    // byte, so "hello" measures 25.
    const std::int32_t em = font_.Height() == 0 ? 11 : std::abs(font_.Height());
    return static_cast<std::int32_t>(text.size()) * std::max(1, em / 2);
}

std::int32_t TCanvas::TextHeight(const std::string&) const {
    if (have_gui()) return QFontMetrics(font_.ToQFont()).height();
    // Without a GUI, a positive height is already the cell, and an em gets a sixth more for
    // leading, rounded down: em 11 gives 11 + 15 / 6 = 13.
    if (font_.Height() > 0) return font_.Height();
    const std::int32_t em = font_.Height() == 0 ? 11 : -font_.Height();
    return em + (em + 4) / 6;
}

}  // namespace vcl
