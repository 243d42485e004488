// Colours, fonts and the canvas that measures text.
#pragma once
#include "rtl/Object.h"
#include "vcl/Set.h"

#include <QColor>
#include <QFont>

#include <cstdint>
#include <functional>
#include <string>

namespace vcl {

// 0x00BBGGRR for a fixed colour; 0xFF0000nn for the system colour number nn, which follows the
// desktop's palette; clNone and clDefault are markers.
using TColor = std::int32_t;

namespace detail {
constexpr TColor system_color(int index) {
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index));
}
}  // namespace detail

constexpr TColor clScrollBar = detail::system_color(0);
constexpr TColor clBackground = detail::system_color(1);
constexpr TColor clActiveCaption = detail::system_color(2);
constexpr TColor clInactiveCaption = detail::system_color(3);
constexpr TColor clMenu = detail::system_color(4);
constexpr TColor clWindow = detail::system_color(5);
constexpr TColor clWindowFrame = detail::system_color(6);
constexpr TColor clMenuText = detail::system_color(7);
constexpr TColor clWindowText = detail::system_color(8);
constexpr TColor clCaptionText = detail::system_color(9);
constexpr TColor clHighlight = detail::system_color(13);
constexpr TColor clHighlightText = detail::system_color(14);
constexpr TColor clBtnFace = detail::system_color(15);
constexpr TColor clBtnShadow = detail::system_color(16);
constexpr TColor clGrayText = detail::system_color(17);
constexpr TColor clBtnText = detail::system_color(18);
constexpr TColor clInfoText = detail::system_color(23);
constexpr TColor clInfoBk = detail::system_color(24);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A system colour through the application's palette (a fixed stand-in without a GUI);
// clNone and clDefault give an invalid QColor.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// Logical pixels per inch, for converting between Height and Size.
constexpr int PixelsPerInch = 96;

// A font description. Height is in pixels: negative counts the character without its internal
// leading (the em size), positive the whole cell (ascent plus descent). Every change fires OnChange.
class TFont : public rtl::TObject {
public:
    TFont();

    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    std::int32_t Height() const { return height_; }
    void SetHeight(std::int32_t height);
    // Points: -Height * 72 / PixelsPerInch, rounded.
    std::int32_t Size() const;
    void SetSize(std::int32_t points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);

    // Copies every attribute (not OnChange) and fires OnChange once.
    void Assign(const TFont& source);

    QFont ToQFont() const;
    // Takes name, size, style and pitch from `font`; colour and charset stay.
    void SetQFont(const QFont& font);

    std::function<void()> OnChange;

private:
    void changed();

    std::string name_;
    std::int32_t height_;
    TFontStyles style_;
    TColor color_;
    TFontPitch pitch_ = fpDefault;
    TFontCharset charset_ = DEFAULT_CHARSET;
};

// Measures text in its font (without a GUI the sizes are estimated from the font height).
class TCanvas : public rtl::TObject {
public:
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    std::int32_t TextWidth(const std::string& text) const;
    std::int32_t TextHeight(const std::string& text) const;

private:
    TFont font_;
};

}  // namespace vcl
