// A push button.
// Needs a QApplication: the browser always has one.
#pragma once
#include "vcl/Controls.h"

#include <string>

class QPushButton;

namespace vcl {

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    // '&' marks the letter that presses the button with Alt.
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // Fires when the user presses the button.
    TNotifyEvent OnClick;

    QPushButton* PushButton() const;

private:
    std::string caption_;
};

}  // namespace vcl
