/*
 * Watches one folder through inotify and reports, after a pause, which names with the chosen
 * extension changed. A QSocketNotifier on the non-blocking descriptor drives read_notes, which
 * passes each note to noted. noted filters the name, adds it to pending_ and tracks files still
 * open for writing. Each note restarts the settle timer, and the latest timer caps the wait.
 * Either timer runs settled, which hands pending_ over as changed_names_ and fires OnChange.
 */
#include "vcl/FolderWatch.h"

#include "rtl/Text.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vcl {

namespace {

// No note of writes: a capture file written beside the watched names would wake us at every write.
constexpr std::uint32_t watched_events = IN_CREATE | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

struct TFolderWatch::Kernel {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer settle;
    QTimer latest;
    // The notifier goes before the descriptor it watches is closed.
    ~Kernel() {
        delete notifier;
        if (fd >= 0) ::close(fd);
    }
};

TFolderWatch::TFolderWatch(TComponent* owner) : TComponent(owner) {}

TFolderWatch::~TFolderWatch() = default;

void TFolderWatch::Stop() {
    kernel_.reset();
    folder_.clear();
    pending_.clear();
    being_written_.clear();
}

// Stop has already run, so a failure leaves no watch, and the unused Kernel closes its descriptor
// as it goes out of scope.
bool TFolderWatch::Watch(const std::string& folder, const std::string& extension) {
    Stop();
    auto kernel = std::make_unique<Kernel>();
    kernel->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (kernel->fd < 0 || ::inotify_add_watch(kernel->fd, folder.c_str(), watched_events) < 0) return false;
    kernel->notifier = new QSocketNotifier(kernel->fd, QSocketNotifier::Read);
    QObject::connect(kernel->notifier, &QSocketNotifier::activated, kernel->notifier, [this] { read_notes(); });
    kernel->settle.setSingleShot(true);
    kernel->latest.setSingleShot(true);
    QObject::connect(&kernel->settle, &QTimer::timeout, [this] { settled(); });
    QObject::connect(&kernel->latest, &QTimer::timeout, [this] { settled(); });
    kernel_ = std::move(kernel);
    folder_ = folder;
    extension_ = extension;
    return true;
}

void TFolderWatch::read_notes() {
    // Room for at least 16 notes with the longest name, aligned so that each record can be read in
    // place.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(kernel_->fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Anything but EINTR ends the pass: on the non-blocking descriptor, an empty queue reads
        // as a failure with EAGAIN.
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* note = reinterpret_cast<const inotify_event*>(buffer + at);
            noted(note->mask, note->len > 0 ? std::string(note->name) : std::string());
            // len counts the name with its terminating and padding NULs, so the next record starts
            // right after it.
            at += static_cast<ssize_t>(sizeof(inotify_event) + note->len);
        }
    }
}

void TFolderWatch::noted(std::uint32_t mask, const std::string& name) {
    // A deleted or moved folder, a dropped queue or a removed watch carries no useful name; it
    // still schedules a report, possibly with no changed names.
    const bool whole_folder = (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW | IN_IGNORED)) != 0;
    if (!whole_folder) {
        const bool watched = !name.empty() && name[0] != '.' && name.size() >= extension_.size() &&
                             rtl::SameText(name.substr(name.size() - extension_.size()), extension_);
        if (!watched) return;
        if (mask & IN_CREATE) {
            // A file made here by open(): its writer closes it when done. A link, or a second
            // name for an existing file, is whole at once.
            struct stat st {};
            const std::string path = folder_ + "/" + name;
            if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) being_written_.insert(name);
        }
        if (mask & (IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) being_written_.erase(name);
        pending_.insert(name);
    }
    // A steady run of notes keeps restarting settle, while latest still fires MaxDelayMs after the
    // first note of the burst.
    kernel_->settle.start(SettleMs);
    if (!kernel_->latest.isActive()) kernel_->latest.start(MaxDelayMs);
}

bool TFolderWatch::WholeProgram(const std::string& name) const {
    // A program counts as whole once no writer holds it open and it is a regular file, following
    // links, that this process may execute.
    if (BeingWritten(name)) return false;
    const std::string path = folder_ + "/" + name;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void TFolderWatch::settled() {
    kernel_->settle.stop();
    kernel_->latest.stop();
    changed_names_.assign(pending_.begin(), pending_.end());
    pending_.clear();
    FireEvent(OnChange, this);
}

}  // namespace vcl
