// Shows a growing file in a memo while it is being written, as a tail -f would.
#pragma once
#include "vcl/Memo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace vcl {

// At most ten times a second, appends to the memo only what the file gained since the last look,
// decoded as a load would decode it. Nothing is shown until `may_show` accepts the file as it then
// stands (the run's own output, say); from then on the memo holds the file from its start, or,
// once the file has outgrown WindowBytes, only about its last WindowBytes under a line that says
// so: no look costs more than a few WindowBytes of work, however fast the file grows. The view
// follows the end unless the user has scrolled away from it; then nothing leaves the memo, and
// what would not fit waits until the user comes back to the end. The caret never moves. Only a
// regular file under the name itself is shown, never one a link leads to: anything else there (a
// link, a FIFO, a device, a directory) shows nothing, and no look ever waits on it.
class TMemoFollower {
public:
    TMemoFollower(TMemo& memo, std::string file, std::function<bool()> may_show);
    ~TMemoFollower();
    TMemoFollower(const TMemoFollower&) = delete;
    TMemoFollower& operator=(const TMemoFollower&) = delete;

    static constexpr int RefreshMs = 100;
    static constexpr std::size_t WindowBytes = std::size_t{512} << 10;

    void Start();
    void Stop();
    // One look at the file now (the timer's work). A read that fails leaves the memo as it is, for
    // the next look to try again.
    void Refresh();
    // Stops and leaves the memo holding exactly what loading the file gives: at once when the
    // memo holds the file from its start and little is missing (or the file is small), else
    // through TMemo::LoadFileInBackground, so that the window goes on meanwhile; the view then
    // shows the end when it followed the end. Raises rtl::EInOutError as the load does (a link
    // under the name too).
    void Finish();
    // True once the memo shows the file.
    bool Showing() const { return showing_; }

private:
    // Appends what is new; false when the file is not the one shown (replaced, cut short, gone).
    bool append_new();
    // The view shows the end, or stays where the last look put it.
    bool follows_end() const;
    void scroll_to_end();

    TMemo& memo_;
    std::string file_;
    std::function<bool()> may_show_;
    std::unique_ptr<QTimer> timer_;
    bool showing_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::int64_t shown_bytes_ = 0;  // of the file, looked at so far
    bool whole_ = true;             // the memo holds the file from its start
    long followed_line_ = -1;       // the top line of the view after the last scroll to the end
    std::string piece_;
};

}  // namespace vcl
