/*
 * A push button: each click fires OnClick, and SetCaption keeps the caption and shows it on the Qt
 * button.
 */
#include "vcl/Button.h"

#include "vcl/QtText.h"

#include <QPushButton>

namespace vcl {

TButton::TButton(TComponent* owner) : TWinControl(owner, new QPushButton) {
    QObject::connect(PushButton(), &QPushButton::clicked, PushButton(), [this] { FireEvent(OnClick, this); });
}

// The constructor always made the widget as a QPushButton, so this static cast holds.
QPushButton* TButton::PushButton() const { return static_cast<QPushButton*>(Widget()); }

void TButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    PushButton()->setText(ToQString(caption));
}

}  // namespace vcl
