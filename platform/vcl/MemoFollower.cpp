#include "vcl/MemoFollower.h"

#include <QTimer>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

TMemoFollower::TMemoFollower(TMemo& memo, std::string file, std::function<bool()> may_show)
    : memo_(memo), file_(std::move(file)), may_show_(std::move(may_show)), timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(RefreshMs);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Refresh(); });
}

TMemoFollower::~TMemoFollower() = default;

void TMemoFollower::Start() { timer_->start(); }

void TMemoFollower::Stop() { timer_->stop(); }

void TMemoFollower::Refresh() {
    if (!showing_ && !(may_show_ && may_show_())) return;
    if (append_new()) return;
    // Not the file shown so far: start again from its beginning, if it is there to show.
    showing_ = false;
    if (may_show_ && may_show_()) append_new();
}

bool TMemoFollower::append_new() {
    const FileDescriptor file(file_);
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (!showing_) {
        memo_.Lines().Clear();
        showing_ = true;
        device_ = status.st_dev;
        inode_ = status.st_ino;
        shown_bytes_ = 0;
    }
    if (status.st_dev != device_ || status.st_ino != inode_ || status.st_size < shown_bytes_) return false;
    if (status.st_size == shown_bytes_) return true;

    std::string bytes(static_cast<std::size_t>(status.st_size - shown_bytes_), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file.get(), bytes.data() + got, bytes.size() - got,
                                  static_cast<off_t>(shown_bytes_) + static_cast<off_t>(got));
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    const bool at_end = memo_.ShowsEnd();
    memo_.AppendText(bytes);
    shown_bytes_ += static_cast<std::int64_t>(got);
    if (at_end) memo_.ScrollToEnd();
    return true;
}

void TMemoFollower::Finish() {
    Stop();
    if (showing_ && append_new()) return;
    showing_ = false;
    memo_.Lines().LoadFromFile(file_);
}

}  // namespace vcl
