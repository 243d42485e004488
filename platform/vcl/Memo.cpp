#include "vcl/Memo.h"

#include "internal/ListIndex.h"
#include "internal/MemoWidgets.h"
#include "rtl/FileReader.h"
#include "vcl/LineText.h"
#include "vcl/QtText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string>

namespace vcl {

namespace {

// A read-only view refuses every change, code's too: lift it while code writes.
class Writable {
public:
    explicit Writable(QsciScintilla* editor)
        : editor_(editor), was_read_only_(editor->SendScintilla(QsciScintilla::SCI_GETREADONLY) != 0) {
        if (was_read_only_) editor_->SendScintilla(QsciScintilla::SCI_SETREADONLY, 0UL);
    }
    ~Writable() {
        if (was_read_only_) editor_->SendScintilla(QsciScintilla::SCI_SETREADONLY, 1UL);
    }
    Writable(const Writable&) = delete;
    Writable& operator=(const Writable&) = delete;

private:
    QsciScintilla* editor_;
    bool was_read_only_;
};

long send(const QsciScintilla* editor, unsigned int message, unsigned long w = 0, long l = 0) {
    return editor->SendScintilla(message, w, l);
}

void append_raw(QsciScintilla* editor, std::string_view utf8) {
    if (!utf8.empty()) editor->SendScintilla(QsciScintilla::SCI_APPENDTEXT, utf8.size(), utf8.data());
}

// One line's bytes as the view holds them, and whether they are shown as Latin-1.
std::pair<std::string, bool> shown_form(const std::string& text) {
    if (IsValidUtf8(text)) return {text, false};
    std::string utf8;
    AppendLatin1AsUtf8(text, utf8);
    return {utf8, true};
}

}  // namespace

// ---- lines ----

std::int32_t TMemoLines::Count() const {
    const QsciScintilla* editor = memo_.Editor();
    const auto lines = static_cast<std::int32_t>(send(editor, QsciScintilla::SCI_GETLINECOUNT));
    // The text after the last line break is a line only when it is not empty.
    return send(editor, QsciScintilla::SCI_LINELENGTH, static_cast<unsigned long>(lines - 1)) == 0 ? lines - 1 : lines;
}

std::string TMemoLines::Strings(std::int32_t index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    std::string shown = memo_.shown_line(index);
    return memo_.is_latin1_line(index) ? Latin1FromShown(shown) : shown;
}

void TMemoLines::PutString(std::int32_t index, const std::string& text) {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    QsciScintilla* editor = memo_.Editor();
    const auto [utf8, latin1] = shown_form(text);
    Writable writable(editor);
    const long start = send(editor, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(index));
    const long end = send(editor, QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(index));
    send(editor, QsciScintilla::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, utf8.size(), utf8.c_str());
    memo_.set_line_encoding(index, latin1);
    if (!memo_.open_line_.empty() && index == Count() - 1) memo_.open_line_ = text;
}

std::int32_t TMemoLines::Add(const std::string& text) {
    const std::int32_t index = Count();
    QsciScintilla* editor = memo_.Editor();
    auto [utf8, latin1] = shown_form(text);
    Writable writable(editor);
    const auto last = static_cast<unsigned long>(send(editor, QsciScintilla::SCI_GETLINECOUNT) - 1);
    if (send(editor, QsciScintilla::SCI_LINELENGTH, last) != 0) utf8.insert(0, 1, '\n');
    utf8.push_back('\n');
    append_raw(editor, utf8);
    memo_.set_line_encoding(index, latin1);
    memo_.open_line_.clear();
    memo_.ends_in_cr_ = false;
    return index;
}

void TMemoLines::Clear() { memo_.show_text({}); }

void TMemoLines::LoadFromFile(const std::string& name, rtl::FinalLink link) {
    rtl::FileReader file(name, link);
    // Straight from the file into the view: a small file in one piece, a big one in thirds, so
    // that its bytes are held about one and a third times, not twice. More pieces would cost
    // more time, as every addition to a long text costs the view in proportion to what it holds.
    constexpr std::size_t whole_up_to = std::size_t{16} << 20;
    const std::size_t size = file.SizeHint();
    const std::size_t piece_size = size == 0 ? std::size_t{1} << 20 : size <= whole_up_to ? size + 1 : size / 3 + 1;
    // A read that fails raises here, before the memo changes.
    std::string_view piece = file.Next(piece_size);
    memo_.replace_text(size, [&] {
        for (; !piece.empty(); piece = file.Next(piece_size)) memo_.AppendText(piece);
    });
}

// ---- memo ----

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new QWidget), lines_(*this) {
    QWidget* box = Widget();
    editor_ = new MemoEditor(box);
    find_bar_ = new MemoFindBar(box);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor_, 1);
    layout->addWidget(find_bar_);
    find_bar_->hide();
    error_strip_ = std::make_unique<TErrorStrip>(box);
    layout->addWidget(error_strip_->Widget());
    box->setFocusProxy(editor_);
    box->setFocusPolicy(Qt::StrongFocus);

    // The view's first document keeps a style for every byte, as colouring needs; outputs go to
    // documents without, which halves the memory a big one takes. Ours to keep until the end.
    styled_document_ = editor_->SendScintillaPtrResult(QsciScintilla::SCI_GETDOCPOINTER);
    editor_->SendScintilla(QsciScintilla::SCI_ADDREFDOCUMENT, 0UL, styled_document_);
    use_document(false);
    // Lines are laid out again only when they come into view, a page at a time.
    send(editor_, QsciScintilla::SCI_SETLAYOUTCACHE, QsciScintilla::SC_CACHE_PAGE);
    editor_->setMarginWidth(0, 0);
    editor_->setMarginWidth(1, 0);
    editor_->setMarginWidth(2, 0);
    editor_->setWrapVisualFlags(QsciScintilla::WrapFlagNone);
    // The horizontal scroll bar spans the longest line seen, not a fixed guess.
    send(editor_, QsciScintilla::SCI_SETSCROLLWIDTH, 1);
    send(editor_, QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1);
    editor_->OnEscape = [this] {
        if (!FindBarVisible()) return false;
        HideFindBar();
        return true;
    };
    set_up_find();
    SetScrollBars(ssNone);
    SetWordWrap(true);
    ApplyFont();
}

TMemo::~TMemo() {
    // The view ends with the document it began with, as its own bookkeeping expects.
    if (!Widget()) return;
    if (!styled_) editor_->SendScintilla(QsciScintilla::SCI_SETDOCPOINTER, 0UL, styled_document_);
    editor_->SendScintilla(QsciScintilla::SCI_RELEASEDOCUMENT, 0UL, styled_document_);
}

void TMemo::use_document(bool styled) {
    if (styled) {
        editor_->SendScintilla(QsciScintilla::SCI_SETDOCPOINTER, 0UL, styled_document_);
        send(editor_, QsciScintilla::SCI_CLEARALL);
    } else {
        // Made with one reference, which the view takes over: it goes when the view lets it go.
        auto* plain = reinterpret_cast<void*>(editor_->SendScintilla(
            QsciScintilla::SCI_CREATEDOCUMENT, 0UL, static_cast<long>(QsciScintilla::SC_DOCUMENTOPTION_STYLES_NONE)));
        editor_->SendScintilla(QsciScintilla::SCI_SETDOCPOINTER, 0UL, plain);
        editor_->SendScintilla(QsciScintilla::SCI_RELEASEDOCUMENT, 0UL, plain);
    }
    styled_ = styled;
    // What belongs to a document rather than to the view. It is left writable: the caller's
    // Writable scope, or SetReadOnly, sets it read-only again.
    editor_->SendScintilla(QsciScintilla::SCI_SETCODEPAGE, static_cast<unsigned long>(QsciScintilla::SC_CP_UTF8));
    // A browser of program output needs no undo, and a 100 MiB history would be costly.
    send(editor_, QsciScintilla::SCI_SETUNDOCOLLECTION, 0);
    send(editor_, QsciScintilla::SCI_SETREADONLY, 0);
}

QsciScintilla* TMemo::Editor() const { return editor_; }

QWidget* TMemo::FindBar() const { return find_bar_; }

std::string TMemo::shown_line(std::int32_t line) const {
    const long start = send(editor_, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = send(editor_, QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    std::string text(static_cast<std::size_t>(end - start) + 1, '\0');
    editor_->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, start, end, text.data());
    text.resize(static_cast<std::size_t>(end - start));
    return text;
}

bool TMemo::is_latin1_line(std::int32_t line) const {
    return std::binary_search(latin1_lines_.begin(), latin1_lines_.end(), line);
}

void TMemo::set_line_encoding(std::int32_t line, bool latin1) {
    const auto at = std::lower_bound(latin1_lines_.begin(), latin1_lines_.end(), line);
    const bool listed = at != latin1_lines_.end() && *at == line;
    if (latin1 && !listed) latin1_lines_.insert(at, line);
    if (!latin1 && listed) latin1_lines_.erase(at);
}

std::string TMemo::Text() const {
    const std::int32_t count = lines_.Count();
    std::string text;
    for (std::int32_t i = 0; i < count; ++i) {
        if (i > 0) text += "\r\n";
        text += lines_.Strings(i);
    }
    // A last line break stays: "a\n" is one line followed by its break.
    if (count > 0 && count < send(editor_, QsciScintilla::SCI_GETLINECOUNT)) text += "\r\n";
    return text;
}

void TMemo::SetText(const std::string& text) { show_text(text); }

void TMemo::show_text(std::string_view bytes) {
    replace_text(bytes.size(), [&] { AppendText(bytes); });
}

void TMemo::replace_text(std::size_t expected_size, const std::function<void()>& fill) {
    Writable writable(editor_);
    if (syntax_ != msPlain) {
        syntax_ = msPlain;
        apply_syntax();
    }
    if (styled_)
        use_document(false);
    else
        send(editor_, QsciScintilla::SCI_CLEARALL);
    latin1_lines_.clear();
    open_line_.clear();
    ends_in_cr_ = false;
    // Wrapping is laid out after the text, the first screen at once and the rest in idle time;
    // wrapping while the text goes in would lay out every line first.
    struct WrapAfter {
        TMemo& memo;
        ~WrapAfter() {
            if (memo.word_wrap_) memo.SetWordWrap(true);
        }
    } wrap_after{*this};
    if (word_wrap_) send(editor_, QsciScintilla::SCI_SETWRAPMODE, QsciScintilla::SC_WRAP_NONE);
    // Room for all of it at once: growing step by step would copy the text again and again.
    send(editor_, QsciScintilla::SCI_ALLOCATE, static_cast<unsigned long>(expected_size));
    fill();
    send(editor_, QsciScintilla::SCI_GOTOPOS, 0);
}

void TMemo::AppendText(std::string_view bytes) {
    Writable writable(editor_);
    if (ends_in_cr_ && !bytes.empty() && bytes.front() == '\n') {
        append_raw(editor_, "\n");  // with the CR before it, one line end
        bytes.remove_prefix(1);
    }
    if (bytes.empty()) return;
    ends_in_cr_ = bytes.back() == '\r';

    // The last line of the view is the open one (or empty): it is decoded again with what follows.
    const auto last = static_cast<std::int32_t>(send(editor_, QsciScintilla::SCI_GETLINECOUNT) - 1);
    std::string joined;
    std::string_view data = bytes;
    if (!open_line_.empty()) {
        joined = open_line_;
        joined.append(bytes);
        data = joined;
    }
    const ShownLines shown = ShowLines(data, last);
    std::string_view utf8 = shown.converted ? std::string_view(shown.utf8) : data;
    if (!open_line_.empty()) {
        const std::string before = shown_line(last);
        if (utf8.substr(0, before.size()) == before) {
            utf8.remove_prefix(before.size());
        } else {
            const long start = send(editor_, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last));
            send(editor_, QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(start),
                 static_cast<long>(before.size()));
        }
    }
    latin1_lines_.erase(std::lower_bound(latin1_lines_.begin(), latin1_lines_.end(), last), latin1_lines_.end());
    latin1_lines_.insert(latin1_lines_.end(), shown.latin1_lines.begin(), shown.latin1_lines.end());
    append_raw(editor_, utf8);

    const auto line_end = data.find_last_of("\r\n");
    open_line_ = line_end == std::string_view::npos ? std::string(data) : std::string(data.substr(line_end + 1));
}

void TMemo::SetReadOnly(bool read_only) {
    read_only_ = read_only;
    editor_->setReadOnly(read_only);
}

void TMemo::move_text_to_document(bool styled) {
    if (styled == styled_) return;
    Writable writable(editor_);
    const auto length = static_cast<std::size_t>(send(editor_, QsciScintilla::SCI_GETLENGTH));
    const auto* text =
        static_cast<const char*>(editor_->SendScintillaPtrResult(QsciScintilla::SCI_GETCHARACTERPOINTER));
    const std::string copy(text, length);
    const long caret = send(editor_, QsciScintilla::SCI_GETCURRENTPOS);
    use_document(styled);
    append_raw(editor_, copy);
    send(editor_, QsciScintilla::SCI_GOTOPOS, static_cast<unsigned long>(caret));
}

void TMemo::SetScrollBars(TScrollStyle style) {
    scroll_bars_ = style;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    editor_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool wrap) {
    word_wrap_ = wrap;
    send(editor_, QsciScintilla::SCI_SETWRAPMODE, wrap ? QsciScintilla::SC_WRAP_WORD : QsciScintilla::SC_WRAP_NONE);
    // The view sets its scroll bars' policies again with the wrap; the memo's own choice wins.
    SetScrollBars(scroll_bars_);
}

bool TMemo::ShowsEnd() const {
    const long first = send(editor_, QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long on_screen = send(editor_, QsciScintilla::SCI_LINESONSCREEN);
    const long lines = send(editor_, QsciScintilla::SCI_GETLINECOUNT);
    const long total = send(editor_, QsciScintilla::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lines));
    return first + on_screen >= total;
}

void TMemo::ScrollToEnd() {
    const long lines = send(editor_, QsciScintilla::SCI_GETLINECOUNT);
    const long total = send(editor_, QsciScintilla::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lines));
    // The view stops at the last full page by itself.
    send(editor_, QsciScintilla::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(total));
}

}  // namespace vcl
