// A static text: a non-windowed control that never takes the focus.
// Needs a QApplication: the browser always has one.
#pragma once
#include "vcl/Controls.h"

#include <string>

class QLabel;

namespace vcl {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // Horizontal placement of the text inside the label; the text sits at the top.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

    // On: the label takes the size of its text whenever the caption or font changes. Off: a caption
    // too long for the label shows shortened in its middle, never wrapped.
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool auto_size);

    QLabel* LabelWidget() const;

protected:
    void ApplyFont() override;

private:
    void fit_to_text();

    std::string caption_;
    TAlignment alignment_ = taLeftJustify;
    bool auto_size_ = true;
};

}  // namespace vcl
