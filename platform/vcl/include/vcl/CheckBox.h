// A check box with a caption.
// Needs a QApplication: the browser always has one.
#pragma once
#include "vcl/Controls.h"

#include <string>

class QCheckBox;

namespace vcl {

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    bool Checked() const;
    // A change fires OnClick, as a click by the user does; setting the same value fires nothing.
    void SetChecked(bool checked);

    // Fires after the tick has changed, whether the user clicked or code set Checked.
    TNotifyEvent OnClick;

    QCheckBox* CheckWidget() const;

private:
    std::string caption_;
};

}  // namespace vcl
