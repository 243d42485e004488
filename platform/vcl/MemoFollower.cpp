#include "vcl/MemoFollower.h"

#include "rtl/Exception.h"
#include "rtl/FileReader.h"

#include <QTimer>

#include <optional>
#include <string>

namespace vcl {

namespace {

// The capture file is made by a redirection, never a link: one under its name could lead
// anywhere (to a device that never ends, say).
constexpr rtl::FinalLink final_link = rtl::FinalLink::Refuse;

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
    try {
        if (!showing_ && !(may_show_ && may_show_())) return;
        if (append_new()) return;
        // Not the file shown so far: start again from its beginning, if it is there to show.
        showing_ = false;
        if (may_show_ && may_show_()) append_new();
    } catch (const rtl::EInOutError&) {
        // What is shown stays; the next look tries again, and Finish reports what persists.
    }
}

bool TMemoFollower::append_new() {
    std::optional<rtl::FileReader> file = rtl::FileReader::TryOpen(file_, final_link);
    if (!file) return false;
    const rtl::FileReader::Status now = file->Now();
    if (!showing_) {
        memo_.Lines().Clear();
        showing_ = true;
        device_ = now.device;
        inode_ = now.inode;
        shown_bytes_ = 0;
    }
    if (now.device != device_ || now.inode != inode_ || now.size < shown_bytes_) return false;
    if (now.size == shown_bytes_) return true;

    std::string bytes(static_cast<std::size_t>(now.size - shown_bytes_), '\0');
    bytes.resize(file->ReadAt(shown_bytes_, bytes.data(), bytes.size()));
    const bool at_end = memo_.ShowsEnd();
    memo_.AppendText(bytes);
    shown_bytes_ += bytes.size();
    if (at_end) memo_.ScrollToEnd();
    return true;
}

void TMemoFollower::Finish() {
    Stop();
    if (showing_ && append_new()) return;
    showing_ = false;
    memo_.Lines().LoadFromFile(file_, final_link);
}

}  // namespace vcl
