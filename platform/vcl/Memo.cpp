#include "vcl/Memo.h"

#include "internal/ListIndex.h"
#include "internal/MemoLoad.h"
#include "internal/MemoWidgets.h"
#include "rtl/Exception.h"
#include "vcl/LineText.h"
#include "vcl/QtText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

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

std::string text_range(const QsciScintilla* editor, long from, long to) {
    std::string text(static_cast<std::size_t>(to - from) + 1, '\0');
    editor->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, from, to, text.data());
    text.resize(static_cast<std::size_t>(to - from));
    return text;
}

// Whether `a` followed by `b` begins with `prefix`.
bool begins_with(std::string_view a, std::string_view b, std::string_view prefix) {
    if (a.size() + b.size() < prefix.size()) return false;
    const std::size_t in_a = std::min(a.size(), prefix.size());
    return a.substr(0, in_a) == prefix.substr(0, in_a) && b.substr(0, prefix.size() - in_a) == prefix.substr(in_a);
}

// The view keeps positions in ints: the memo's text stays below 2 GiB, with room to spare.
constexpr long max_text_bytes = (long{1} << 31) - (long{1} << 24);

}  // namespace

// A load in a worker thread. Its text is the memo's once the worker is done, unless the memo has
// dropped it: then the worker lets it go itself. The worker and the memo share it.
struct TMemo::Load {
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    bool done = false;  // the text is here, for the memo to take
    BuiltText built;
    bool show_end = false;
    std::uint64_t serial = 0;
};

// ---- lines ----

std::int32_t TMemoLines::Count() const {
    memo_.settle();
    const QsciScintilla* editor = memo_.Editor();
    const auto lines = static_cast<std::int32_t>(send(editor, QsciScintilla::SCI_GETLINECOUNT));
    // The text after the last line break is a line only when it is not empty.
    return send(editor, QsciScintilla::SCI_LINELENGTH, static_cast<unsigned long>(lines - 1)) == 0 ? lines - 1 : lines;
}

std::string TMemoLines::Strings(std::int32_t index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return memo_.line_bytes(index, memo_.shown_line(index));
}

void TMemoLines::PutString(std::int32_t index, const std::string& text) {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    TMemo& memo = memo_;
    QsciScintilla* editor = memo.Editor();
    Writable writable(editor);
    if (index == memo.shaper_.Line()) {
        // The open line: it is shaped anew as if its bytes had come so.
        send(editor, QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(memo.open_start_),
             send(editor, QsciScintilla::SCI_GETLENGTH) - memo.open_start_);
        memo.forget_lines_from(index);
        memo.shaper_.ClearOpenLine();
        memo.open_shown_.clear();
        memo.AppendText(text);
        return;
    }
    LineShaper shaper;
    LineShaper::Lines shaped;
    shaper.Add(text, shaped);
    LineShaper::OpenLine open = shaper.ShowOpenLine();
    if (open.latin1) shaped.latin1_lines.push_back(shaper.Line());
    if (open.cut) shaped.cut_lines.push_back(std::move(open.cut_line));
    shaped.text += open.text;
    const long start = send(editor, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(index));
    const long end = send(editor, QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(index));
    send(editor, QsciScintilla::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, shaped.text.size(), shaped.text.c_str());
    memo.open_start_ += static_cast<long>(shaped.text.size()) - (end - start);

    // What is kept beside the view: this line's entries go, later lines move down by the line
    // breaks the text held, and the new lines' entries come in.
    const std::int32_t added = shaper.Line();
    auto& latin1 = memo.latin1_lines_;
    latin1.erase(std::remove(latin1.begin(), latin1.end(), index), latin1.end());
    for (std::int32_t& line : latin1)
        if (line > index) line += added;
    for (std::int32_t line : shaped.latin1_lines) latin1.push_back(line + index);
    std::sort(latin1.begin(), latin1.end());
    auto& cuts = memo.cut_lines_;
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](const CutLine& c) { return c.line == index; }), cuts.end());
    for (CutLine& cut : cuts)
        if (cut.line > index) cut.line += added;
    for (CutLine& cut : shaped.cut_lines) {
        cut.line += index;
        cuts.push_back(std::move(cut));
    }
    std::sort(cuts.begin(), cuts.end(), [](const CutLine& a, const CutLine& b) { return a.line < b.line; });
    memo.shaper_.DropLines(-added);
}

std::int32_t TMemoLines::Add(const std::string& text) {
    const std::int32_t index = Count();
    // A last line without a line break gets one first.
    if (!memo_.shaper_.OpenLineEmpty()) memo_.AppendText("\n");
    memo_.AppendText(text + "\n");
    return index;
}

void TMemoLines::Clear() { memo_.show_text({}); }

void TMemoLines::LoadFromFile(const std::string& name, rtl::FinalLink link) {
    std::string none;
    const FileFacts facts = ReadFilePiece(name, 0, 0, none, link);
    if (!facts.readable) throw rtl::EInOutError(facts.error);
    const std::atomic<bool> go_on{false};
    BuiltText built = BuildText(memo_.Editor(), name, facts, memo_.ShownLimit(), go_on);
    if (!built.document)
        throw rtl::EInOutError(built.error.empty() ? "Cannot read file \"" + name + "\"" : built.error);
    memo_.drop_load();
    memo_.show_built(built, false);
}

// ---- memo ----

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new QWidget), lines_(*this) {
    QWidget* box = Widget();
    editor_ = new MemoEditor(box);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The text, then the find bar and the error strip when they are made.
    layout->addWidget(editor_, 1);
    box->setFocusProxy(editor_);
    box->setFocusPolicy(Qt::StrongFocus);

    // QScintilla shows annotations by default, and then measures every line added, wrapped or
    // not; and every change it reports costs a count of the characters before it, for
    // accessibility. The memo shows no annotations and needs no report: without them adding text
    // costs what the text costs, not what the memo already holds.
    send(editor_, QsciScintilla::SCI_ANNOTATIONSETVISIBLE, QsciScintilla::ANNOTATION_HIDDEN);
    send(editor_, QsciScintilla::SCI_SETMODEVENTMASK, 0);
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
    editor_->OnCopy = [this] {
        const long from = send(editor_, QsciScintilla::SCI_GETSELECTIONSTART);
        const long to = send(editor_, QsciScintilla::SCI_GETSELECTIONEND);
        return from < to ? copy_text(from, to) : std::string();
    };
    // A load under way uses the view: it ends before the view does.
    editor_->OnDestroy = [this] { drop_workers(); };
    set_up_find();
    SetScrollBars(ssNone);
    SetWordWrap(true);
    ApplyFont();
}

TMemo::~TMemo() {
    drop_workers();
    // The view ends with the document it began with, as its own bookkeeping expects.
    if (!Widget()) return;
    editor_->OnDestroy = nullptr;
    if (!styled_) editor_->SendScintilla(QsciScintilla::SCI_SETDOCPOINTER, 0UL, styled_document_);
    editor_->SendScintilla(QsciScintilla::SCI_RELEASEDOCUMENT, 0UL, styled_document_);
}

void TMemo::SetShownLimit(std::int64_t bytes) { shown_limit_ = std::clamp<std::int64_t>(bytes, 1024, MaxShownLimit); }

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
    set_up_document();
}

void TMemo::set_up_document() {
    // What belongs to a document rather than to the view. It is left writable: the caller's
    // Writable scope, or SetReadOnly, sets it read-only again.
    editor_->SendScintilla(QsciScintilla::SCI_SETCODEPAGE, static_cast<unsigned long>(QsciScintilla::SC_CP_UTF8));
    // A browser of program output needs no undo, and a 100 MiB history would be costly.
    send(editor_, QsciScintilla::SCI_SETUNDOCOLLECTION, 0);
    send(editor_, QsciScintilla::SCI_SETREADONLY, 0);
}

QsciScintilla* TMemo::Editor() const { return editor_; }

QWidget* TMemo::FindBar() const { return find_bar(); }

TErrorStrip& TMemo::ErrorStrip() { return const_cast<TErrorStrip&>(std::as_const(*this).ErrorStrip()); }

const TErrorStrip& TMemo::ErrorStrip() const {
    if (!error_strip_) {
        error_strip_ = std::make_unique<TErrorStrip>(Widget());
        Widget()->layout()->addWidget(error_strip_->Widget());
    }
    return *error_strip_;
}

std::string TMemo::shown_line(std::int32_t line) const {
    const long start = send(editor_, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = send(editor_, QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    return text_range(editor_, start, end);
}

bool TMemo::is_latin1_line(std::int32_t line) const {
    return std::binary_search(latin1_lines_.begin(), latin1_lines_.end(), line);
}

const CutLine* TMemo::cut_line(std::int32_t line) const {
    const auto at = std::lower_bound(cut_lines_.begin(), cut_lines_.end(), line,
                                     [](const CutLine& cut, std::int32_t l) { return cut.line < l; });
    return at != cut_lines_.end() && at->line == line ? &*at : nullptr;
}

std::string TMemo::line_bytes(std::int32_t line, std::string shown) const {
    const CutLine* cut = cut_line(line);
    if (cut) shown.resize(std::min(cut->shown_bytes, shown.size()));
    std::string bytes = is_latin1_line(line) ? Latin1FromShown(shown) : std::move(shown);
    if (cut) bytes += cut->rest;
    return bytes;
}

std::string TMemo::copy_text(long from, long to) const {
    settle();
    // Straight from the view between the cut lines; each cut line's marker gives way to its rest.
    std::string text;
    const auto first = static_cast<std::int32_t>(send(editor_, QsciScintilla::SCI_LINEFROMPOSITION, from));
    auto cut = std::lower_bound(cut_lines_.begin(), cut_lines_.end(), first,
                                [](const CutLine& c, std::int32_t l) { return c.line < l; });
    long at = from;
    for (; cut != cut_lines_.end() && at < to; ++cut) {
        const long start = send(editor_, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(cut->line));
        if (start >= to) break;
        const long marker = start + static_cast<long>(cut->shown_bytes);
        const long end = send(editor_, QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(cut->line));
        if (marker > at) text += text_range(editor_, at, std::min(marker, to));
        if (to > marker) {
            if (is_latin1_line(cut->line))
                AppendLatin1AsUtf8(cut->rest, text);
            else
                text += cut->rest;
        }
        at = std::max(at, end);
    }
    if (at < to) text += text_range(editor_, at, to);
    return text;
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

void TMemo::reset_text(bool keep_rests) {
    drop_load();
    latin1_lines_.clear();
    cut_lines_.clear();
    shaper_ = LineShaper(keep_rests);
    open_start_ = 0;
    open_shown_.clear();
    window_notice_ = false;
}

void TMemo::replace_text(std::size_t expected_size, const std::function<void()>& fill) {
    reset_text(true);
    Writable writable(editor_);
    if (syntax_ != msPlain) {
        syntax_ = msPlain;
        apply_syntax();
    }
    if (styled_)
        use_document(false);
    else
        send(editor_, QsciScintilla::SCI_CLEARALL);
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

void TMemo::forget_lines_from(std::int32_t line) {
    latin1_lines_.erase(std::lower_bound(latin1_lines_.begin(), latin1_lines_.end(), line), latin1_lines_.end());
    cut_lines_.erase(std::lower_bound(cut_lines_.begin(), cut_lines_.end(), line,
                                      [](const CutLine& c, std::int32_t l) { return c.line < l; }),
                     cut_lines_.end());
}

void TMemo::AppendText(std::string_view bytes) {
    settle();
    if (bytes.empty()) return;
    const long length = send(editor_, QsciScintilla::SCI_GETLENGTH);
    // Latin-1 doubles a byte at most.
    if (static_cast<long>(bytes.size()) > (max_text_bytes - length) / 2)
        throw rtl::EStreamError("The memo holds at most " + GroupedNumber(max_text_bytes) + " bytes of text");
    Writable writable(editor_);
    const std::int32_t open_line = shaper_.Line();
    // Kept from call to call: fresh memory for every few megabytes would cost more than the rest.
    LineShaper::Lines& done = shaped_;
    done.Clear();
    shaper_.Add(bytes, done);
    LineShaper::OpenLine open = shaper_.ShowOpenLine();
    forget_lines_from(open_line);

    // The open line as shown so far gives way to the lines completed and the new open line; most
    // often they only add to it.
    const std::size_t kept = open_shown_.size();
    if (begins_with(done.text, open.text, open_shown_)) {
        if (done.text.size() >= kept) {
            append_raw(editor_, std::string_view(done.text).substr(kept));
            append_raw(editor_, open.text);
        } else {
            append_raw(editor_, std::string_view(open.text).substr(kept - done.text.size()));
        }
    } else {
        send(editor_, QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(open_start_), length - open_start_);
        append_raw(editor_, done.text);
        append_raw(editor_, open.text);
    }
    open_start_ = send(editor_, QsciScintilla::SCI_GETLENGTH) - static_cast<long>(open.text.size());
    open_shown_ = std::move(open.text);

    latin1_lines_.insert(latin1_lines_.end(), done.latin1_lines.begin(), done.latin1_lines.end());
    for (CutLine& cut : done.cut_lines) cut_lines_.push_back(std::move(cut));
    if (open.latin1) latin1_lines_.push_back(shaper_.Line());
    if (open.cut) cut_lines_.push_back(std::move(open.cut_line));
    done.Clear();
}

// ---- loading in a worker ----

void TMemo::LoadFileInBackground(const std::string& name, bool show_end, rtl::FinalLink link) {
    drop_load();
    std::string none;
    const FileFacts facts = ReadFilePiece(name, 0, 0, none, link);
    if (!facts.readable) throw rtl::EInOutError(facts.error);
    auto load = std::make_shared<Load>();
    load->show_end = show_end;
    load->serial = ++load_serial_;
    const std::uint64_t serial = load->serial;
    QsciScintilla* view = editor_;
    const std::int64_t limit = shown_limit_;
    worker_ = std::thread([this, load, view, name, facts, limit, serial] {
        BuiltText built = BuildText(view, name, facts, limit, load->cancel);
        bool wanted = false;
        {
            const std::lock_guard<std::mutex> lock(load->mutex);
            wanted = !load->cancel;
            if (wanted) {
                load->built = std::move(built);
                load->done = true;
            }
        }
        if (!wanted) ReleaseDocument(built);
        // Back in the window's thread; the view outlives every worker (see drop_workers).
        if (wanted)
            QMetaObject::invokeMethod(
                view, [this, serial] { load_done(serial); }, Qt::QueuedConnection);
        load->finished = true;
    });
    load_ = std::move(load);
}

bool TMemo::Loading() const { return load_ != nullptr; }

void TMemo::load_done(std::uint64_t serial) {
    if (load_ && load_->serial == serial) settle();
}

void TMemo::settle() const {
    if (!load_) return;
    const std::shared_ptr<Load> load = std::move(load_);
    worker_.join();
    auto* self = const_cast<TMemo*>(this);
    BuiltText& built = load->built;
    if (built.document && !built.changed) {
        self->show_built(built, load->show_end);
        return;
    }
    ReleaseDocument(built);
    if (built.changed) self->ErrorStrip().AddNotice("The file changed while it was read: it shows in part");
    if (!built.error.empty()) self->ErrorStrip().AddNotice(built.error);
}

void TMemo::drop_load() const {
    // Finished workers go at once; the one of this load is left to stop by itself, so that the
    // window never waits for it.
    std::erase_if(dropped_, [](std::pair<std::thread, std::shared_ptr<Load>>& worker) {
        if (!worker.second->finished) return false;
        worker.first.join();
        return true;
    });
    if (!load_) return;
    const std::shared_ptr<Load> load = std::move(load_);
    {
        const std::lock_guard<std::mutex> lock(load->mutex);
        load->cancel = true;
        if (load->done) ReleaseDocument(load->built);
    }
    dropped_.emplace_back(std::move(worker_), load);
}

void TMemo::drop_workers() const {
    drop_load();
    // A worker may still make its document through the view, which must wait for it.
    for (auto& worker : dropped_) worker.first.join();
    dropped_.clear();
}

void TMemo::show_built(BuiltText& built, bool show_end) {
    if (syntax_ != msPlain) {
        syntax_ = msPlain;
        apply_syntax();
    }
    // The view takes the document over, and lets the one it showed go.
    editor_->SendScintilla(QsciScintilla::SCI_SETDOCPOINTER, 0UL, built.document);
    editor_->SendScintilla(QsciScintilla::SCI_RELEASEDOCUMENT, 0UL, built.document);
    built.document = nullptr;
    built.loader = nullptr;
    styled_ = false;
    set_up_document();
    send(editor_, QsciScintilla::SCI_SETREADONLY, read_only_ ? 1 : 0);
    latin1_lines_ = std::move(built.latin1_lines);
    cut_lines_ = std::move(built.cut_lines);
    shaper_ = std::move(built.shaper);
    open_shown_ = std::move(built.open_line);
    open_start_ = send(editor_, QsciScintilla::SCI_GETLENGTH) - static_cast<long>(open_shown_.size());
    window_notice_ = false;
    // The notices first: the strip they open takes its room from the view, whose height must be
    // the new one before it scrolls to the end.
    if (!built.notice.empty()) ErrorStrip().AddNotice(built.notice);
    if (!built.error.empty()) ErrorStrip().AddNotice(built.error);
    if (QLayout* layout = Widget()->layout()) layout->activate();
    if (show_end)
        show_end_wrapped();
    else
        send(editor_, QsciScintilla::SCI_GOTOPOS, 0);
}

void TMemo::show_end_wrapped() {
    ScrollToEnd();
    // Lines wrap as they come into view and push the end down: a few paints settle it.
    for (int i = 0; i < 4 && word_wrap_ && editor_->isVisible() && !ShowsEnd(); ++i) {
        editor_->viewport()->repaint();
        ScrollToEnd();
    }
}

// ---- the follower's window ----

void TMemo::start_window(std::size_t room) {
    show_text({});
    shaper_.SetKeepRests(false);
    // Taken at once, while there is nothing to copy, not step by step as the window fills.
    send(editor_, QsciScintilla::SCI_ALLOCATE, static_cast<unsigned long>(room));
}

void TMemo::restart_window(const std::string& notice) {
    set_window_notice(notice);
    // Everything after the notice goes. The view keeps its memory for what comes next: emptied
    // whole, it would give it back and take it again, page by page.
    Writable writable(editor_);
    const long start = send(editor_, QsciScintilla::SCI_POSITIONFROMLINE, 1);
    const long length = send(editor_, QsciScintilla::SCI_GETLENGTH);
    if (length > start)
        send(editor_, QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(start), length - start);
    latin1_lines_.clear();
    cut_lines_.clear();
    shaper_ = LineShaper(false);
    shaper_.DropLines(-1);
    open_start_ = start;
    open_shown_.clear();
}

void TMemo::set_window_notice(const std::string& notice) {
    Writable writable(editor_);
    if (window_notice_) {
        const long end = send(editor_, QsciScintilla::SCI_GETLINEENDPOSITION, 0);
        if (text_range(editor_, 0, end) == notice) return;
        send(editor_, QsciScintilla::SCI_SETTARGETRANGE, 0, end);
        editor_->SendScintilla(QsciScintilla::SCI_REPLACETARGET, notice.size(), notice.c_str());
        open_start_ += static_cast<long>(notice.size()) - end;
        return;
    }
    const std::string line = notice + "\n";
    editor_->SendScintilla(QsciScintilla::SCI_INSERTTEXT, 0UL, line.c_str());
    for (std::int32_t& l : latin1_lines_) ++l;
    for (CutLine& cut : cut_lines_) ++cut.line;
    shaper_.DropLines(-1);
    open_start_ += static_cast<long>(line.size());
    window_notice_ = true;
}

void TMemo::trim_window(std::size_t bytes) {
    const long length = send(editor_, QsciScintilla::SCI_GETLENGTH);
    if (length <= static_cast<long>(bytes)) return;
    const std::int32_t first = window_notice_ ? 1 : 0;
    // Whole lines go, never the open one.
    auto last = static_cast<std::int32_t>(send(editor_, QsciScintilla::SCI_LINEFROMPOSITION,
                                               static_cast<unsigned long>(length - static_cast<long>(bytes))));
    if (send(editor_, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last)) <
        length - static_cast<long>(bytes))
        ++last;
    last = std::min(last, shaper_.Line());
    if (last <= first) return;
    Writable writable(editor_);
    const long from = send(editor_, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    const long to = send(editor_, QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last));
    send(editor_, QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(from), to - from);
    const std::int32_t dropped = last - first;
    auto gone = [&](std::int32_t l) { return l >= first && l < last; };
    latin1_lines_.erase(std::remove_if(latin1_lines_.begin(), latin1_lines_.end(), gone), latin1_lines_.end());
    for (std::int32_t& l : latin1_lines_)
        if (l >= last) l -= dropped;
    cut_lines_.erase(
        std::remove_if(cut_lines_.begin(), cut_lines_.end(), [&](const CutLine& c) { return gone(c.line); }),
        cut_lines_.end());
    for (CutLine& cut : cut_lines_)
        if (cut.line >= last) cut.line -= dropped;
    shaper_.DropLines(dropped);
    open_start_ -= to - from;
}

bool TMemo::has_lost_rests() const {
    return std::any_of(cut_lines_.begin(), cut_lines_.end(), [](const CutLine& cut) {
        return static_cast<std::int64_t>(cut.rest.size()) != cut.rest_length;
    });
}

// ---- the view ----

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
