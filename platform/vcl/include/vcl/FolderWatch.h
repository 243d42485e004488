// Watches one folder for changes to the files whose names end in one extension, and tells a moment
// after they have settled. Other names, a capture file growing beside them among them, wake
// nothing but the watch's own reading of the kernel's notes.
// Needs an event loop (a QCoreApplication): without one, nothing is ever told.
#pragma once
#include "vcl/Controls.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vcl {

class TFolderWatch : public TComponent {
public:
    explicit TFolderWatch(TComponent* owner);
    ~TFolderWatch() override;

    // Watches `folder` (ending the watch of any other) for names that end in `extension`, in any
    // case, and do not begin with '.'. False when it cannot be watched; then nothing is told.
    bool Watch(const std::string& folder, const std::string& extension);
    void Stop();
    const std::string& Folder() const { return folder_; }

    // Fires once the folder has been quiet for SettleMs after a change to a watched name (made,
    // removed, renamed, written and closed, its mode changed), or at the latest MaxDelayMs after
    // the first of a run of changes; also when the folder itself goes or the kernel dropped notes.
    TNotifyEvent OnChange;
    static constexpr int SettleMs = 250;
    static constexpr int MaxDelayMs = 2000;

    // The watched names whose changes the last OnChange told of, sorted.
    const std::vector<std::string>& ChangedNames() const { return changed_names_; }
    // True for a file that was made in the folder while watched and is still open from its making
    // (no writer has closed it yet): a program half written by a compiler.
    bool BeingWritten(const std::string& name) const { return being_written_.count(name) != 0; }
    // True for a name of the folder that is a regular file (a link counts as what it leads to)
    // that may be run and is not being written.
    bool WholeProgram(const std::string& name) const;

private:
    struct Kernel;
    void read_notes();
    void noted(std::uint32_t mask, const std::string& name);
    void settled();

    std::unique_ptr<Kernel> kernel_;
    std::string folder_;
    std::string extension_;
    std::set<std::string> pending_;
    std::set<std::string> being_written_;
    std::vector<std::string> changed_names_;
};

}  // namespace vcl
