// Shows a growing file in a memo while it is being written, as a tail -f would.
#pragma once
#include "vcl/Memo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace vcl {

// At most ten times a second, appends to the memo only what the file gained since the last look,
// decoded as a load would decode it. Nothing is shown until `may_show` accepts the file as it then
// stands (the run's own output, say); from then on the memo holds the file from its start. The view
// follows the end unless the user has scrolled away from it; the caret never moves. Only a regular
// file under the name itself is shown, never one a link leads to: anything else there (a link, a
// FIFO, a device, a directory) shows nothing, and no look ever waits on it.
class TMemoFollower {
public:
    TMemoFollower(TMemo& memo, std::string file, std::function<bool()> may_show);
    ~TMemoFollower();
    TMemoFollower(const TMemoFollower&) = delete;
    TMemoFollower& operator=(const TMemoFollower&) = delete;

    static constexpr int RefreshMs = 100;

    void Start();
    void Stop();
    // One look at the file now (the timer's work). A read that fails leaves the memo as it is, for
    // the next look to try again.
    void Refresh();
    // Stops and leaves the memo holding exactly what loading the file gives, appending only the rest
    // when the memo already shows its start. Raises rtl::EInOutError as the load does (a link under
    // the name too).
    void Finish();
    // True once the memo shows the file.
    bool Showing() const { return showing_; }

private:
    // Appends what is new; false when the file is not the one shown (replaced, cut short, gone).
    bool append_new();

    TMemo& memo_;
    std::string file_;
    std::function<bool()> may_show_;
    std::unique_ptr<QTimer> timer_;
    bool showing_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::uint64_t shown_bytes_ = 0;
};

}  // namespace vcl
