#include "vcl/MemoFollower.h"

#include "internal/MemoLoad.h"
#include "rtl/Exception.h"

#include <Qsci/qsciscintilla.h>
#include <QTimer>

#include <string>
#include <string_view>

namespace vcl {

namespace {

// The capture file is made by a redirection, never a link: one under its name could lead
// anywhere (to a device that never ends, say).
constexpr rtl::FinalLink final_link = rtl::FinalLink::Refuse;

// What the first line of the window says while it leaves out the output's beginning.
const char* const window_notice =
    "\xE2\x80\xA6 (earlier output left out for now: all of it shows once the output is complete)";

// Where the first whole line of `bytes` begins, after the first line end; npos without one.
std::size_t first_line_start(std::string_view bytes) {
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos) return end;
    return end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
}

}  // namespace

TMemoFollower::TMemoFollower(TMemo& memo, std::string file, std::function<bool()> may_show)
    : memo_(memo), file_(std::move(file)), may_show_(std::move(may_show)), timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(RefreshMs);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Guarded([this] { Refresh(); }); });
}

TMemoFollower::~TMemoFollower() = default;

void TMemoFollower::Start() { timer_->start(); }

void TMemoFollower::Stop() { timer_->stop(); }

void TMemoFollower::Refresh() {
    if (!showing_ && !(may_show_ && may_show_())) return;
    if (append_new()) return;
    // Not the file shown so far (or not readable now): start again from its beginning, if it is
    // there to show. What is shown stays until then; Finish reports a failure that persists.
    showing_ = false;
    if (may_show_ && may_show_()) append_new();
}

bool TMemoFollower::follows_end() const {
    if (memo_.ShowsEnd()) return true;
    // Lines wrapped since the last look may have pushed the end out of view; the user did not.
    QsciScintilla* view = memo_.Editor();
    const long top = view->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE,
                                         view->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
    return top == followed_line_;
}

void TMemoFollower::scroll_to_end() {
    memo_.ScrollToEnd();
    QsciScintilla* view = memo_.Editor();
    followed_line_ = view->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE,
                                         view->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
}

bool TMemoFollower::append_new() {
    if (!showing_) shown_bytes_ = 0;
    FileFacts facts = ReadFilePiece(file_, 0, 0, piece_, final_link);
    if (!facts.readable) return false;
    if (!showing_) {
        memo_.start_window(2 * WindowBytes);
        showing_ = true;
        whole_ = true;
        followed_line_ = -1;
        device_ = facts.device;
        inode_ = facts.inode;
    }
    if (facts.device != device_ || facts.inode != inode_ || facts.size < shown_bytes_) return false;
    if (facts.size == shown_bytes_) return true;
    const bool at_end = follows_end();
    QsciScintilla* view = memo_.Editor();
    const auto held = [view] { return static_cast<std::size_t>(view->SendScintilla(QsciScintilla::SCI_GETLENGTH)); };
    const auto gained = static_cast<std::size_t>(facts.size - shown_bytes_);
    // While the user reads further up nothing may go: what would not fit waits for the user to
    // come back to the end.
    if (!at_end && held() + gained > WindowBytes) return true;

    if (gained > WindowBytes) {
        // More came than the window holds: only its last whole lines show.
        const std::int64_t from = facts.size - static_cast<std::int64_t>(WindowBytes);
        facts = ReadFilePiece(file_, from, WindowBytes, piece_, final_link);
        if (!facts.readable || facts.device != device_ || facts.inode != inode_) return false;
        const std::size_t start = first_line_start(piece_);
        memo_.restart_window(window_notice);
        if (start != std::string::npos) memo_.AppendText(std::string_view(piece_).substr(start));
        shown_bytes_ = from + static_cast<std::int64_t>(piece_.size());
        whole_ = false;
    } else {
        facts = ReadFilePiece(file_, shown_bytes_, gained, piece_, final_link);
        if (!facts.readable || facts.device != device_ || facts.inode != inode_) return false;
        memo_.AppendText(piece_);
        shown_bytes_ += static_cast<std::int64_t>(piece_.size());
    }
    // Shown text may outgrow the bytes read (Latin-1 takes two bytes a character).
    if (held() > WindowBytes) {
        memo_.set_window_notice(window_notice);
        memo_.trim_window(WindowBytes / 2);
        whole_ = false;
    }
    if (at_end) scroll_to_end();
    return true;
}

void TMemoFollower::Finish() {
    Stop();
    const bool at_end = showing_ && follows_end();
    if (showing_) {
        FileFacts facts = ReadFilePiece(file_, shown_bytes_, WindowBytes, piece_, final_link);
        const bool same = facts.readable && facts.device == device_ && facts.inode == inode_;
        if (same && whole_ && !memo_.has_lost_rests() && facts.size >= shown_bytes_ &&
            facts.size - shown_bytes_ <= static_cast<std::int64_t>(WindowBytes)) {
            memo_.shaper_.SetKeepRests(true);
            memo_.AppendText(piece_);
            if (at_end) memo_.ScrollToEnd();
            return;
        }
    }
    showing_ = false;
    // A small file is quicker loaded at once than shown later.
    const FileFacts facts = ReadFilePiece(file_, 0, 0, piece_, final_link);
    if (!facts.readable) throw rtl::EInOutError(facts.error);
    if (facts.size <= static_cast<std::int64_t>(WindowBytes)) {
        memo_.Lines().LoadFromFile(file_, final_link);
        if (at_end) memo_.ScrollToEnd();
        return;
    }
    memo_.LoadFileInBackground(file_, at_end, final_link);
}

}  // namespace vcl
