#include "vcl/Label.h"

#include "vcl/QtText.h"

#include <QLabel>

namespace vcl {

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel) {
    QLabel* label = LabelWidget();
    // A caption is plain text: a file name with '<' in it must not turn into markup.
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QLabel* TLabel::LabelWidget() const { return static_cast<QLabel*>(Widget()); }

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    LabelWidget()->setText(ToQString(caption));
    fit_to_text();
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == taRightJustify) horizontal = Qt::AlignRight;
    if (alignment == taCenter) horizontal = Qt::AlignHCenter;
    LabelWidget()->setAlignment(horizontal | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool auto_size) {
    auto_size_ = auto_size;
    fit_to_text();
}

void TLabel::ApplyFont() {
    TControl::ApplyFont();
    fit_to_text();
}

void TLabel::fit_to_text() {
    if (!auto_size_) return;
    const QSize size = LabelWidget()->sizeHint();
    // A label stretched across its parent keeps its width and follows the text only in height.
    if (Align() == alTop || Align() == alBottom)
        SetBounds(Left(), Top(), Width(), size.height());
    else
        SetBounds(Left(), Top(), size.width(), size.height());
}

}  // namespace vcl
