// An image control; the library uses its canvas to measure text.
#pragma once
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace vcl {

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);

    TCanvas& Canvas() { return canvas_; }

private:
    TCanvas canvas_;
};

}  // namespace vcl
