#include "vcl/CheckBox.h"

#include "vcl/QtText.h"

#include <QCheckBox>

namespace vcl {

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new QCheckBox) {
    // toggled comes for every change of the tick, from the mouse, the keyboard or setChecked.
    QObject::connect(CheckWidget(), &QCheckBox::toggled, CheckWidget(), [this](bool) { FireEvent(OnClick, this); });
}

QCheckBox* TCheckBox::CheckWidget() const { return static_cast<QCheckBox*>(Widget()); }

void TCheckBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    CheckWidget()->setText(ToQString(caption));
}

bool TCheckBox::Checked() const { return CheckWidget()->isChecked(); }

void TCheckBox::SetChecked(bool checked) { CheckWidget()->setChecked(checked); }

}  // namespace vcl
