/*
 * Copies the size limits into a FontRequest and leaves the choice, and its answer, to Presenter's
 * ChooseFont.
 */
#include "vcl/FontDialog.h"

#include "vcl/Dialogs.h"

namespace vcl {

TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner) {}

bool TFontDialog::Execute() {
    FontRequest request;
    request.min_size = min_size_;
    request.max_size = max_size_;
    return Presenter().ChooseFont(font_, request);
}

}  // namespace vcl
