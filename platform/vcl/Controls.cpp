/*
 * Wraps Qt widgets in a tree with two separate links. Ownership runs through owner_ and
 * components_ and decides what gets deleted. Parenting runs through parent_ and controls_ and
 * decides placement, visibility, font inheritance and tab order. A control keeps its own bounds
 * and pushes them to its QWidget through place; a control without a widget still keeps that state
 * in its fields. TWinControl::Realign lays out aligned children edge by edge, then moves anchored
 * children by the distances that SetBounds, SetAnchors and SetParent record against the parent's
 * client size.
 */
#include "vcl/Controls.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <utility>

namespace vcl {

// True only when the application object is a QApplication; a plain QCoreApplication or no
// application yields false, so callers can skip creating widgets.
bool WidgetsAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    // Registering with the owner makes the owner's destructor delete this component.
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    // std::erase removes every occurrence, so even a duplicate registration leaves no stale
    // pointer behind.
    if (owner_) std::erase(owner_->components_, this);
}

TComponent* TComponent::Components(std::int32_t index) const {
    // An out-of-range index returns null rather than throwing.
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return components_[static_cast<std::size_t>(index)];
}

void TComponent::DestroyComponents() {
    // Taking from the back deletes components in reverse order of creation; popping and clearing
    // owner_ first stops each child's destructor from erasing itself from the list being walked.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
}

std::vector<TComponent*> TComponent::ReleaseComponents() {
    // Hands ownership to the caller: each component forgets its owner, so deleting this object no
    // longer deletes them, and the list is left empty.
    for (TComponent* c : components_) c->owner_ = nullptr;
    return std::exchange(components_, {});
}

// ---- TControl ----

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {
    // Every change to the font goes through font_changed, which also drops ParentFont unless the
    // parent caused the change.
    font_.OnChange = [this] { font_changed(); };
}

TControl::~TControl() {
    // Owned components go while this is still a whole TControl, so ~TComponent later finds the
    // list empty.
    DestroyComponents();
    // Leaving the parent's control and tab lists first keeps the parent from holding a dangling
    // pointer.
    if (parent_) parent_->remove_control(this);
    delete widget_.data();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) parent_->remove_control(this);
    parent_ = parent;
    // The Qt widget follows the new parent's widget, or is detached when there is no parent or the
    // parent has no widget.
    if (widget_) widget_->setParent(parent && parent->Widget() ? parent->Widget() : nullptr);
    // The order matters: join the lists, inherit the font, show it, put the widget at the stored
    // bounds, then record anchor distances against the new parent's client size.
    if (parent_) {
        parent_->insert_control(this);
        if (parent_font_) take_parent_font();
        ApplyFont();
        place(left_, top_, width_, height_);
        record_anchor_distances();
        if (align_ != alNone) parent_->Realign();
    }
    // Runs last because apply_visibility keeps widgets without a parent hidden.
    apply_visibility();
}

// Negative sizes are clamped to zero while positions may be negative; StoreBounds(5, 5, -3, 10)
// stores width 0 and height 10.
void TControl::StoreBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    left_ = left;
    top_ = top;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
}

void TControl::place(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    StoreBounds(left, top, width, height);
    if (widget_) widget_->setGeometry(left_, top_, width_, height_);
    // A windowed control lays out its own children again once its own size has changed.
    if (auto* self = dynamic_cast<TWinControl*>(this)) self->Realign();
    BoundsChanged();
}

// Unlike place, which Realign uses, SetBounds re-records the anchor distances, so an explicit move
// sets new anchor offsets and a layout move keeps the old ones.
void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    place(left, top, width, height);
    record_anchor_distances();
    if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::record_anchor_distances() {
    if (!parent_) return;
    // The gap to the parent's right client edge: with client width 200, left 10 and width 50 it is
    // 140.
    right_distance_ = parent_->ClientWidth() - (left_ + width_);
    bottom_distance_ = parent_->ClientHeight() - (top_ + height_);
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    apply_visibility();
    // Realign skips hidden controls, so hiding an aligned control gives its space to the others.
    if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::apply_visibility() {
    // A widget without a parent would become a window of its own.
    if (widget_) widget_->setVisible(visible_ && parent_ != nullptr);
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (widget_) widget_->setEnabled(enabled);
}

void TControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    // The distances are taken at the moment the anchors change, and Realign keeps them from then
    // on.
    record_anchor_distances();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->Realign();
}

void TControl::SetParentFont(bool parent_font) {
    parent_font_ = parent_font;
    // Switching ParentFont off keeps the current font; switching it on copies the parent's font at
    // once.
    if (parent_font_ && parent_) take_parent_font();
}

void TControl::take_parent_font() {
    if (!parent_) return;
    // The flag tells font_changed that this Assign comes from the parent, so parent_font_ stays
    // true.
    taking_parent_font_ = true;
    font_.Assign(parent_->Font());
    taking_parent_font_ = false;
    parent_font_ = true;
}

void TControl::font_changed() {
    // A direct font change detaches the control from its parent's font.
    if (!taking_parent_font_) parent_font_ = false;
    ApplyFont();
    // Children that still follow this font take it again, and their own font_changed carries it on
    // down the tree.
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : self->controls_)
            if (child->parent_font_) child->take_parent_font();
    }
}

void TControl::ApplyFont() {
    if (!widget_) return;
    widget_->setFont(font_.ToQFont());
    const QColor text = ToQColor(font_.Color());
    // A colour ToQColor cannot map leaves the text colours as they are; the face and size are
    // still applied.
    if (!text.isValid()) return;
    QPalette palette = widget_->palette();
    // Setting all three text roles colours labels, edit text and button captions alike.
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    widget_->setPalette(palette);
}

void TControl::SetColor(TColor color) {
    color_ = color;
    ApplyColor();
}

void TControl::ApplyColor() {
    if (!widget_) return;
    const QColor background = ToQColor(color_);
    if (!background.isValid()) return;
    QPalette palette = widget_->palette();
    // The Window role plus autoFillBackground makes the widget paint its own background in this
    // colour.
    palette.setColor(QPalette::Window, background);
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

// For widgets whose background comes from another palette role; unlike ApplyColor it does not
// switch on auto-fill.
void TControl::PaintColorAs(QPalette::ColorRole role) {
    const QColor background = ToQColor(color_);
    if (!widget_ || !background.isValid()) return;
    QPalette palette = widget_->palette();
    palette.setColor(role, background);
    widget_->setPalette(palette);
}

TPoint TControl::ScreenToClient(TPoint screen) const {
    if (widget_) {
        const QPoint p = widget_->mapFromGlobal(QPoint(screen.X, screen.Y));
        return {p.x(), p.y()};
    }
    // Without a widget, subtracts this control's screen origin, which ClientToScreen gets by
    // walking up the parents.
    const TPoint origin = ClientToScreen({0, 0});
    return {screen.X - origin.X, screen.Y - origin.Y};
}

TPoint TControl::ClientToScreen(TPoint client) const {
    if (widget_) {
        const QPoint p = widget_->mapToGlobal(QPoint(client.X, client.Y));
        return {p.x(), p.y()};
    }
    // Adds this control's offset and walks up to the first ancestor with a widget; a control with
    // no parent treats its own bounds as screen coordinates.
    TPoint p{client.X + left_, client.Y + top_};
    return parent_ ? parent_->ClientToScreen(p) : p;
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}

TWinControl::~TWinControl() {
    // The children's widgets go with ours; the children themselves belong to their owners.
    for (TControl* child : controls_) child->parent_ = nullptr;
    controls_.clear();
    tab_list_.clear();
}

TControl* TWinControl::Controls(std::int32_t index) const {
    if (index < 0 || index >= ControlCount()) return nullptr;
    return controls_[static_cast<std::size_t>(index)];
}

void TWinControl::insert_control(TControl* control) {
    controls_.push_back(control);
    // Only windowed children join the tab list; each new one goes to the end, and the Qt focus
    // chain is rebuilt.
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        tab_list_.push_back(windowed);
        apply_tab_order();
    }
}

void TWinControl::remove_control(TControl* control) {
    std::erase(controls_, control);
    std::erase(tab_list_, control);
}

// Index in the parent's tab list, or -1 when there is no parent.
std::int32_t TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->tab_list_;
    const auto it = std::find(list.begin(), list.end(), this);
    return static_cast<std::int32_t>(it - list.begin());
}

void TWinControl::SetTabOrder(std::int32_t order) {
    TWinControl* parent = Parent();
    if (!parent) return;
    auto& list = parent->tab_list_;
    std::erase(list, this);
    // This control is removed first, then the order is clamped to the new size: with three others,
    // order 10 puts it last (index 3) and a negative order puts it first.
    const auto at =
        static_cast<std::size_t>(std::clamp<std::int32_t>(order, 0, static_cast<std::int32_t>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    parent->apply_tab_order();
}

void TWinControl::apply_tab_order() {
    // Links each neighbouring pair in turn; a member without a widget is skipped and breaks the
    // chain at that point.
    for (std::size_t i = 1; i < tab_list_.size(); ++i) {
        QWidget* first = tab_list_[i - 1]->Widget();
        QWidget* second = tab_list_[i]->Widget();
        if (first && second) QWidget::setTabOrder(first, second);
    }
}

void TWinControl::SetFocus() {
    if (Widget()) Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return Widget() && Widget()->hasFocus(); }

void TWinControl::Realign() {
    const std::int32_t width = ClientWidth();
    const std::int32_t height = ClientHeight();
    // The space left for aligned controls, shrinking as each takes its edge.
    std::int32_t top = 0, bottom = height, left = 0, right = width;
    // Visits children in controls_ order, taking only visible ones with the given alignment.
    auto aligned = [&](TAlign align, auto&& take) {
        for (TControl* c : controls_)
            if (c->align_ == align && c->visible_) take(c);
    };
    // Top and bottom controls take the full width; left and right controls take the height left
    // between them; client controls get the rest. With a 300x200 client, an alTop of height 30 and
    // an alLeft of width 50 get (0,0,300,30) and (0,30,50,170), and an alClient gets
    // (50,30,250,170).
    aligned(alTop, [&](TControl* c) {
        c->place(left, top, right - left, c->height_);
        top += c->height_;
    });
    aligned(alBottom, [&](TControl* c) {
        bottom -= c->height_;
        c->place(left, bottom, right - left, c->height_);
    });
    aligned(alLeft, [&](TControl* c) {
        c->place(left, top, c->width_, bottom - top);
        left += c->width_;
    });
    aligned(alRight, [&](TControl* c) {
        right -= c->width_;
        c->place(right, top, c->width_, bottom - top);
    });
    // Several client-aligned controls all get the same rectangle.
    aligned(alClient, [&](TControl* c) { c->place(left, top, right - left, bottom - top); });

    // Anchored children are handled whether visible or not.
    for (TControl* c : controls_) {
        if (c->align_ != alNone) continue;
        std::int32_t l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        // Right plus left stretches the width; right alone moves the control. With client width
        // 300, left 10 and right_distance_ 140, the width becomes 150.
        if (c->anchors_.Contains(akRight)) {
            if (c->anchors_.Contains(akLeft))
                w = width - l - c->right_distance_;
            else
                l = width - c->right_distance_ - w;
        }
        if (c->anchors_.Contains(akBottom)) {
            if (c->anchors_.Contains(akTop))
                h = height - t - c->bottom_distance_;
            else
                t = height - c->bottom_distance_ - h;
        }
        // Only controls whose bounds changed are placed, which avoids needless nested realigns.
        if (l != c->left_ || t != c->top_ || w != c->width_ || h != c->height_) c->place(l, t, w, h);
    }
}

}  // namespace vcl
