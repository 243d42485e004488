// Components and controls: ownership, placement, anchors, fonts and colours of wrapped widgets.
#pragma once
#include "rtl/Object.h"
#include "vcl/Events.h"
#include "vcl/Graphics.h"
#include "vcl/Set.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TWinControl;

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

// True when a QApplication exists, so that controls can make widgets.
bool WidgetsAvailable();

// Owns the components created with it as their owner and frees them when it is freed.
class TComponent : public rtl::TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    std::int32_t ComponentCount() const { return static_cast<std::int32_t>(components_.size()); }
    // nullptr outside 0 .. ComponentCount() - 1.
    TComponent* Components(std::int32_t index) const;
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

protected:
    // Frees the owned components, last created first. Safe to call more than once.
    void DestroyComponents();
    // Gives up the owned components without freeing them.
    std::vector<TComponent*> ReleaseComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    std::string name_;
};

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = Set<TAnchorKind>;
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A control wraps one widget. Left, Top, Width and Height are the control's own values, relative to
// its parent's client area (a form's are its outer frame on the screen). Without a parent a control
// is not on screen. Without a QApplication there is no widget, and the values are only stored.
class TControl : public TComponent {
public:
    ~TControl() override;

    QWidget* Widget() const { return widget_.data(); }

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    std::int32_t Left() const { return left_; }
    std::int32_t Top() const { return top_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    void SetLeft(std::int32_t v) { SetBounds(v, top_, width_, height_); }
    void SetTop(std::int32_t v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(std::int32_t v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(std::int32_t v) { SetBounds(left_, top_, width_, v); }
    // Places the control and records its distances to its parent's edges for the anchors.
    virtual void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    virtual std::int32_t ClientWidth() const { return width_; }
    virtual std::int32_t ClientHeight() const { return height_; }

    // The stored flag: a visible control shows when its parent does.
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::int32_t HelpContext() const { return help_context_; }
    void SetHelpContext(std::int32_t context) { help_context_ = context; }

    // Anchored to an edge, a control keeps its distance to that edge when the parent resizes;
    // anchored to both opposite edges it stretches.
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    // alTop: at the parent's top (below earlier top-aligned controls), full client width.
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    // Changing the font turns ParentFont off; with ParentFont on (the default) the control takes
    // its parent's font and follows it.
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parent_font_; }
    void SetParentFont(bool parent_font);
    // clDefault leaves the widget's own background.
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    TPoint ScreenToClient(TPoint screen) const;
    TPoint ClientToScreen(TPoint client) const;

protected:
    // `widget` may be nullptr (no QApplication); the control deletes it when freed.
    TControl(TComponent* owner, QWidget* widget);
    // Apply Font() and Color() to the widget (the font's colour as the text colour, the colour as
    // the background); controls whose parts use other palette roles override them.
    virtual void ApplyFont();
    virtual void ApplyColor();
    // Paints Color() into one palette role of the widget (a text field's background is Base).
    void PaintColorAs(QPalette::ColorRole role);
    // Called after the control's bounds have changed, by code or by its parent's layout.
    virtual void BoundsChanged() {}
    // Store without touching the widget (a form keeps its frame in step with the window system).
    void StoreBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void StoreVisible(bool visible) { visible_ = visible; }

private:
    friend class TWinControl;
    void place(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void record_anchor_distances();
    void apply_visibility();
    void font_changed();
    void take_parent_font();

    QPointer<QWidget> widget_;
    TWinControl* parent_ = nullptr;
    std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    // Distances to the parent's right and bottom edges when last placed.
    std::int32_t right_distance_ = 0, bottom_distance_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::int32_t help_context_ = 0;
    TAnchors anchors_{akLeft, akTop};
    TAlign align_ = alNone;
    TFont font_;
    bool parent_font_ = true;
    bool taking_parent_font_ = false;
    TColor color_ = clDefault;
};

// A windowed control: it can hold other controls and take the keyboard focus.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    std::int32_t ControlCount() const { return static_cast<std::int32_t>(controls_.size()); }
    TControl* Controls(std::int32_t index) const;

    // The position among the parent's windowed controls in the Tab key's order, from 0.
    std::int32_t TabOrder() const;
    void SetTabOrder(std::int32_t order);

    void SetFocus();
    bool Focused() const;

    // Places aligned controls, then moves and stretches anchored ones to the current client size.
    void Realign();

protected:
    TWinControl(TComponent* owner, QWidget* widget);

private:
    friend class TControl;
    void insert_control(TControl* control);
    void remove_control(TControl* control);
    void apply_tab_order();

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tab_list_;
};

// Mouse cursors of the screen object (Forms.h).
using TCursor = std::int32_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;

}  // namespace vcl
