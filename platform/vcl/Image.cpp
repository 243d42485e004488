/*
 * Backs the image control with a QLabel when widgets are available, else none.
 */
#include "vcl/Image.h"

#include <QLabel>

namespace vcl {

TImage::TImage(TComponent* owner) : TControl(owner, WidgetsAvailable() ? new QLabel : nullptr) {}

}  // namespace vcl
