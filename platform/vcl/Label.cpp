#include "vcl/Label.h"

#include "vcl/QtText.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace vcl {

namespace {

// A label of fixed size shows a caption too long for it with "..." in its middle, so that both
// its beginning and its end stay in view, and the whole caption as its tool tip.
class FittingLabel : public QLabel {
public:
    bool fixed_size = false;

    void update_tip() {
        const bool elided = fixed_size && fontMetrics().horizontalAdvance(text()) > contentsRect().width();
        setToolTip(elided ? text() : QString());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const int room = contentsRect().width();
        if (!fixed_size || fontMetrics().horizontalAdvance(text()) <= room) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        drawFrame(&painter);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room);
        style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        update_tip();
    }
};

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner, new FittingLabel) {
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
    static_cast<FittingLabel*>(LabelWidget())->update_tip();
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
    static_cast<FittingLabel*>(LabelWidget())->fixed_size = !auto_size;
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
