// Commands of a window: each has a shortcut key that works anywhere in its window, and can stand in
// the context menus of its controls, after the controls' own entries.
// Needs a QApplication for the key and the menus; without one, only Execute works.
#pragma once
#include "vcl/Controls.h"

#include <QPointer>

#include <string>

class QAction;

namespace vcl {

class TAction : public TComponent {
public:
    // `owner` is the form (or a control of the window) whose window the shortcut works in.
    explicit TAction(TComponent* owner);
    ~TAction() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    // Keys as Qt names them ("F5", "Ctrl+I"); "" for none.
    const std::string& ShortCut() const { return shortcut_; }
    void SetShortCut(const std::string& keys);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Asked before the action runs and before a menu shows it, so that it can set Enabled.
    TNotifyEvent OnUpdate;
    TNotifyEvent OnExecute;

    // Runs OnUpdate, then OnExecute when enabled, each inside the guard; true when it ran.
    bool Execute();
    // Puts the action at the end of `control`'s context menu: the text menu of a memo or of a combo
    // box's field, else a menu of its own.
    void AddToContextMenu(TControl& control);

private:
    std::string caption_;
    std::string shortcut_;
    bool enabled_ = true;
    QPointer<QAction> key_;
    // Context menus hold the action through this: gone with the action, skipped by them.
    QPointer<QObject> anchor_;
};

}  // namespace vcl
