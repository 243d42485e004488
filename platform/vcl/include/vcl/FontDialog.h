// The font dialog component: not on the form, shown on demand through the presenter.
#pragma once
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <cstdint>

namespace vcl {

class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* owner);

    TFont& Font() { return font_; }
    // Limits of the size in points; 0 means none.
    std::int32_t MinFontSize() const { return min_size_; }
    void SetMinFontSize(std::int32_t size) { min_size_ = size; }
    std::int32_t MaxFontSize() const { return max_size_; }
    void SetMaxFontSize(std::int32_t size) { max_size_ = size; }

    // Shows the dialog on Font(); true when the user confirmed, and Font() then holds the choice.
    bool Execute();

private:
    TFont font_;
    std::int32_t min_size_ = 0;
    std::int32_t max_size_ = 0;
};

}  // namespace vcl
