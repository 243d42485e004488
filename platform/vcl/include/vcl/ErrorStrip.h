// A read-only strip of text under the memo for what a run writes to its error stream: it keeps
// the last stretch of that text, reads as an error on light and dark palettes, and is shown only
// while it holds something.
#pragma once
#include <QColor>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QTimer;
class QWidget;

namespace vcl {

class TErrorStrip {
public:
    explicit TErrorStrip(QWidget* parent);
    ~TErrorStrip();
    TErrorStrip(const TErrorStrip&) = delete;
    TErrorStrip& operator=(const TErrorStrip&) = delete;

    // How much of the end of the text is kept; what came before goes, with a note in its place.
    static constexpr std::size_t KeptBytes = std::size_t{1} << 20;
    static constexpr int RefreshMs = 100;

    // Adds bytes at the end and shows the strip; the view catches up at most ten times a second
    // (Flush() at once).
    void Append(std::string_view bytes);
    // Empties and hides the strip.
    void Clear();
    // Adds a line of our own (a notice), as if it had been written, and shows it at once.
    void AddNotice(const std::string& line);
    // Brings the view up to date with what was appended.
    void Flush();

    // The bytes kept (the last KeptBytes written), and whether earlier ones were cut.
    const std::string& Text() const { return text_; }
    bool Cut() const { return cut_; }
    // The text on screen: the note about a cut, if any, then the kept text.
    std::string ShownText() const;
    bool Visible() const;
    QPlainTextEdit* Widget() const { return view_; }

private:
    void apply_colours();
    void catch_up(bool hold_open_character);

    QPlainTextEdit* view_;
    std::unique_ptr<QTimer> refresh_;
    std::string text_;
    std::size_t shown_bytes_ = 0;  // of text_, already in the view
    bool cut_ = false;
    bool rebuild_ = false;  // the view must be filled again from text_
};

// The colour for error text on `base`: red where the palette lets red read well, always with a
// contrast of at least 4.5:1 against `base`.
QColor ErrorTextColour(const QColor& base);
// The contrast ratio of two colours, as the accessibility guidelines define it (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace vcl
