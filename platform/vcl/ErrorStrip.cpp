#include "vcl/ErrorStrip.h"

#include "vcl/QtText.h"

#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vcl {

namespace {

const char* const cut_note = "(earlier error output cut: the last 1 MiB is kept)\n";

double channel(double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The strip follows the palette: a theme change repaints it in colours that suit the new one.
class ErrorView : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> OnPaletteChange;

protected:
    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && OnPaletteChange) OnPaletteChange();
    }
};

// Each line as the memo shows it, UTF-8 when it is valid UTF-8 and Latin-1 when not, so that one
// odd line garbles only itself.
QString shown_lines(std::string_view bytes) {
    QString text;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
        text += ToQString(bytes.substr(0, end));
        bytes.remove_prefix(end);
    }
    return text;
}

// How many of `bytes` end before a UTF-8 character whose rest has not come yet.
std::size_t before_open_character(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the start lies further back
        const std::size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
        return length > back && byte < 0xF5 ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ErrorTextColour(const QColor& base) {
    const bool dark_base = luminance(base) < 0.18;
    // A deep red on light paper, a soft red on dark paper; then darker or lighter until it reads.
    QColor colour = dark_base ? QColor(0xFF, 0x7B, 0x72) : QColor(0xB0, 0x00, 0x20);
    for (int step = 0; step < 100 && ContrastRatio(colour, base) < 4.5; ++step)
        colour = dark_base ? colour.lighter(106) : colour.darker(106);
    if (ContrastRatio(colour, base) < 4.5) colour = dark_base ? QColor(Qt::white) : QColor(Qt::black);
    return colour;
}

TErrorStrip::TErrorStrip(QWidget* parent) : refresh_(std::make_unique<QTimer>()) {
    auto* view = new ErrorView(parent);
    view_ = view;
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setFocusPolicy(Qt::ClickFocus);
    view_->setUndoRedoEnabled(false);
    view_->setAccessibleName(QStringLiteral("error output"));
    // A few lines high: the memo keeps most of the room.
    view_->setFixedHeight(view_->fontMetrics().lineSpacing() * 4 + 2 * view_->frameWidth() + 8);
    view_->hide();
    view->OnPaletteChange = [this] { apply_colours(); };
    apply_colours();
    refresh_->setSingleShot(true);
    refresh_->setInterval(RefreshMs);
    QObject::connect(refresh_.get(), &QTimer::timeout, [this] { catch_up(true); });
}

TErrorStrip::~TErrorStrip() = default;

void TErrorStrip::apply_colours() {
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Text, ErrorTextColour(palette.color(QPalette::Base)));
    // Setting the palette would call back here; the text colour is all that changes.
    auto* view = static_cast<ErrorView*>(view_);
    const auto keep = std::move(view->OnPaletteChange);
    view_->setPalette(palette);
    view->OnPaletteChange = keep;
}

void TErrorStrip::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    text_.append(bytes);
    if (text_.size() > KeptBytes) {
        // Cut at a line start where there is one in reach, so that the first kept line is whole.
        std::size_t from = text_.size() - KeptBytes;
        const std::size_t line = text_.find('\n', from);
        if (line != std::string::npos && line + 1 < text_.size() && line - from < 4096) from = line + 1;
        text_.erase(0, from);
        cut_ = true;
        rebuild_ = true;
    }
    view_->show();
    if (!refresh_->isActive()) refresh_->start();
}

void TErrorStrip::AddNotice(const std::string& line) {
    if (!text_.empty() && text_.back() != '\n') text_ += '\n';
    Append(line + "\n");
    Flush();
}

void TErrorStrip::Flush() { catch_up(false); }

void TErrorStrip::catch_up(bool hold_open_character) {
    refresh_->stop();
    QScrollBar* bar = view_->verticalScrollBar();
    const bool at_end = bar->value() == bar->maximum();
    // A character split between two writes waits for its rest, unless this is the last look.
    const std::size_t until = hold_open_character ? before_open_character(text_) : text_.size();
    if (rebuild_) {
        view_->setPlainText(shown_lines((cut_ ? std::string(cut_note) : std::string()) + text_.substr(0, until)));
        rebuild_ = false;
        shown_bytes_ = until;
    } else if (shown_bytes_ < until) {
        QTextCursor end(view_->document());
        end.movePosition(QTextCursor::End);
        end.insertText(shown_lines(std::string_view(text_).substr(shown_bytes_, until - shown_bytes_)));
    }
    shown_bytes_ = std::max(shown_bytes_, until);
    if (at_end) bar->setValue(bar->maximum());
}

void TErrorStrip::Clear() {
    refresh_->stop();
    text_.clear();
    shown_bytes_ = 0;
    cut_ = false;
    rebuild_ = false;
    view_->clear();
    view_->hide();
}

std::string TErrorStrip::ShownText() const { return cut_ ? cut_note + text_ : text_; }

bool TErrorStrip::Visible() const { return !view_->isHidden(); }

}  // namespace vcl
