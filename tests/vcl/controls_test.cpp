#include "vcl/Controls.h"
#include "vcl/Edit.h"
#include "vcl/Forms.h"
#include "vcl/Image.h"
#include "vcl/ListBox.h"

#include <gtest/gtest.h>
#include <QLineEdit>

#include <vector>

namespace {

using namespace vcl;

// A component that counts its own end.
struct Probe : TComponent {
    Probe(TComponent* owner, int& ended) : TComponent(owner), ended_(ended) {}
    ~Probe() override { ++ended_; }
    int& ended_;
};

// A plain windowed container, as a panel would be.
struct Panel : TWinControl {
    explicit Panel(TComponent* owner) : TWinControl(owner, new QWidget) {}
};

TEST(Component, OwnerListsItsComponentsInOrderAndFreesThem) {
    int ended = 0;
    {
        TComponent owner(nullptr);
        auto* a = new Probe(&owner, ended);
        auto* b = new Probe(&owner, ended);
        auto* c = new Probe(&owner, ended);
        a->SetName("a");
        ASSERT_EQ(owner.ComponentCount(), 3);
        EXPECT_EQ(owner.Components(0), a);
        EXPECT_EQ(owner.Components(2), c);
        EXPECT_EQ(owner.Components(3), nullptr);
        EXPECT_EQ(owner.Components(-1), nullptr);
        EXPECT_EQ(b->Owner(), &owner);
        EXPECT_EQ(a->Name(), "a");
        delete b;  // leaves its owner's list
        EXPECT_EQ(ended, 1);
        ASSERT_EQ(owner.ComponentCount(), 2);
        EXPECT_EQ(owner.Components(1), c);
    }
    EXPECT_EQ(ended, 3);
}

TEST(Control, WindowedAndNonWindowedControlsAreTellApart) {
    TForm form(nullptr);
    TComponent* image = new TImage(&form);
    TComponent* edit = new TEdit(&form);
    TComponent* list = new TListBox(&form);
    EXPECT_EQ(dynamic_cast<TWinControl*>(image), nullptr);
    EXPECT_NE(dynamic_cast<TControl*>(image), nullptr);
    EXPECT_NE(dynamic_cast<TWinControl*>(edit), nullptr);
    EXPECT_NE(dynamic_cast<TWinControl*>(list), nullptr);
    EXPECT_NE(dynamic_cast<TWinControl*>(static_cast<TComponent*>(&form)), nullptr);
}

// The browser's window: a form of 640 x 419 with controls anchored as its table says.
class AnchoredForm : public ::testing::Test {
protected:
    struct Placed {
        TControl* control;
        TAnchors anchors;
        std::int32_t left, top, width, height;
    };

    void SetUp() override {
        form.SetBounds(213, 173, 640, 419);
        title = add(new TImage(&form), {akLeft, akTop}, 0, 0, 632, 17);
        title->SetAlign(alTop);
        placed = {
            {add(new TImage(&form), {akTop, akRight}, 229, 20, 129, 19), {akTop, akRight}, 229, 20, 129, 19},
            {add(new TEdit(&form), {akTop, akRight}, 361, 20, 265, 23), {akTop, akRight}, 361, 20, 265, 23},
            {add(new TEdit(&form), {akLeft, akTop}, 8, 20, 75, 25), {akLeft, akTop}, 8, 20, 75, 25},
            {add(new TEdit(&form), {akLeft, akTop, akRight}, 8, 46, 613, 17), {akLeft, akTop, akRight}, 8, 46, 613, 17},
            {add(new TListBox(&form), {akLeft, akTop, akRight, akBottom}, 8, 64, 618, 305),
             {akLeft, akTop, akRight, akBottom},
             8,
             64,
             618,
             305},
            {add(new TImage(&form), {akLeft, akRight, akBottom}, 24, 376, 585, 13),
             {akLeft, akRight, akBottom},
             24,
             376,
             585,
             13},
        };
    }

    TControl* add(TControl* c, TAnchors anchors, std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) {
        c->SetParent(&form);
        c->SetBounds(l, t, w, h);
        c->SetAnchors(anchors);
        return c;
    }

    // Each control keeps its distances to the edges it is anchored to.
    void expect_anchored(std::int32_t dw, std::int32_t dh) {
        EXPECT_EQ(title->Left(), 0);
        EXPECT_EQ(title->Top(), 0);
        EXPECT_EQ(title->Width(), form.ClientWidth());
        EXPECT_EQ(title->Height(), 17);
        for (const Placed& p : placed) {
            const bool left = p.anchors.Contains(akLeft), right = p.anchors.Contains(akRight);
            const bool top = p.anchors.Contains(akTop), bottom = p.anchors.Contains(akBottom);
            EXPECT_EQ(p.control->Left(), p.left + (right && !left ? dw : 0));
            EXPECT_EQ(p.control->Width(), p.width + (right && left ? dw : 0));
            EXPECT_EQ(p.control->Top(), p.top + (bottom && !top ? dh : 0));
            EXPECT_EQ(p.control->Height(), p.height + (bottom && top ? dh : 0));
            if (QWidget* w = p.control->Widget()) {
                EXPECT_EQ(w->geometry(),
                          QRect(p.control->Left(), p.control->Top(), p.control->Width(), p.control->Height()));
            }
        }
    }

    TForm form{nullptr};
    TControl* title = nullptr;
    std::vector<Placed> placed;
};

TEST_F(AnchoredForm, ClientAreaIsTheFrameLessItsBorders) {
    EXPECT_EQ(form.Width(), 640);
    EXPECT_EQ(form.Height(), 419);
    EXPECT_EQ(form.ClientWidth(), 632);
    EXPECT_EQ(form.ClientHeight(), 392);
    expect_anchored(0, 0);
}

TEST_F(AnchoredForm, ResizingByCodeKeepsTheAnchoredDistances) {
    form.SetBounds(213, 173, 800, 500);
    expect_anchored(160, 81);
    form.SetBounds(213, 173, 500, 300);
    expect_anchored(-140, -119);
    form.SetBounds(213, 173, 640, 419);
    expect_anchored(0, 0);
}

TEST_F(AnchoredForm, ResizingTheWindowKeepsTheAnchoredDistances) {
    form.Show();
    form.Widget()->resize(632 + 100, 392 + 50);  // as the window system would
    EXPECT_EQ(form.ClientWidth(), 732);
    EXPECT_EQ(form.ClientHeight(), 442);
    EXPECT_EQ(form.Width(), form.Widget()->frameGeometry().width());  // the frame the system drew
    expect_anchored(100, 50);
}

TEST_F(AnchoredForm, ATopAlignedControlStacksAboveTheNextOne) {
    auto* second = new TImage(&form);
    second->SetParent(&form);
    second->SetBounds(50, 200, 10, 30);
    second->SetAlign(alTop);
    EXPECT_EQ(second->Top(), 17);
    EXPECT_EQ(second->Left(), 0);
    EXPECT_EQ(second->Width(), 632);
    title->Hide();  // a hidden control takes no room
    EXPECT_EQ(second->Top(), 0);
}

TEST(Control, ChildrenShowWithTheirParentAndNeverAsWindowsOfTheirOwn) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* edit = new TEdit(&form);
    EXPECT_TRUE(edit->Visible());
    EXPECT_FALSE(edit->Widget()->isVisible());  // no parent yet
    edit->SetParent(&form);
    EXPECT_FALSE(edit->Widget()->isVisible());  // the form is not shown yet
    form.Show();
    EXPECT_TRUE(edit->Widget()->isVisible());
    edit->Hide();
    EXPECT_FALSE(edit->Visible());
    EXPECT_FALSE(edit->Widget()->isVisible());
    edit->Show();
    EXPECT_TRUE(edit->Widget()->isVisible());
    EXPECT_EQ(form.ControlCount(), 1);
    EXPECT_EQ(form.Controls(0), edit);
    EXPECT_EQ(edit->Parent(), &form);
}

TEST(Control, ParentFontFollowsTheFormUntilTheControlSetsItsOwn) {
    TForm form(nullptr);
    auto* plain = new TEdit(&form);
    auto* own = new TEdit(&form);
    own->Font().SetName("Liberation Mono");
    own->Font().SetHeight(-14);
    plain->SetParent(&form);
    own->SetParent(&form);
    EXPECT_TRUE(plain->ParentFont());
    EXPECT_FALSE(own->ParentFont());
    form.Font().SetName("Liberation Serif");
    form.Font().SetHeight(-20);
    form.Font().SetStyle({fsBold});
    EXPECT_EQ(plain->Font().Name(), "Liberation Serif");
    EXPECT_EQ(plain->Font().Height(), -20);
    EXPECT_EQ(plain->Widget()->font().pixelSize(), 20);
    EXPECT_TRUE(plain->Widget()->font().bold());
    EXPECT_EQ(own->Font().Name(), "Liberation Mono");
    EXPECT_EQ(own->Widget()->font().pixelSize(), 14);
    plain->Font().SetHeight(-9);
    EXPECT_FALSE(plain->ParentFont());
    form.Font().SetHeight(-30);
    EXPECT_EQ(plain->Font().Height(), -9);
}

TEST(Control, ColourAndFontColourReachThePalette) {
    TForm form(nullptr);
    auto* image = new TImage(&form);
    image->SetParent(&form);
    image->SetColor(clYellow);
    image->Font().SetColor(clNavy);
    EXPECT_TRUE(image->Widget()->autoFillBackground());
    EXPECT_EQ(image->Widget()->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(image->Widget()->palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

// The next widget the Tab key goes to: the focus chain is a ring through the window.
QWidget* next_stop(QWidget* w) {
    do w = w->nextInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus);
    return w;
}

TEST(Control, TabOrderFollowsTheOrderSetAndReachesTheFocusChain) {
    TForm form(nullptr);
    std::vector<TEdit*> edits;
    for (int i = 0; i < 3; ++i) {
        edits.push_back(new TEdit(&form));
        edits.back()->SetParent(&form);
    }
    auto* image = new TImage(&form);  // not windowed: no place in the order
    image->SetParent(&form);
    EXPECT_EQ(edits[2]->TabOrder(), 2);
    edits[2]->SetTabOrder(0);
    EXPECT_EQ(edits[2]->TabOrder(), 0);
    EXPECT_EQ(edits[0]->TabOrder(), 1);
    EXPECT_EQ(edits[1]->TabOrder(), 2);
    EXPECT_EQ(next_stop(edits[2]->Widget()), edits[0]->Widget());
    EXPECT_EQ(next_stop(edits[0]->Widget()), edits[1]->Widget());
    edits[0]->SetTabOrder(99);  // clipped to the last place
    EXPECT_EQ(edits[0]->TabOrder(), 2);
    EXPECT_EQ(next_stop(edits[2]->Widget()), edits[1]->Widget());
    EXPECT_EQ(next_stop(edits[1]->Widget()), edits[0]->Widget());
    form.Show();  // the first in tab order has the focus
    EXPECT_EQ(form.Widget()->focusWidget(), edits[2]->Widget());
}

TEST(Control, PositionsAreRelativeToTheParent) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 400, 300);
    auto* panel = new Panel(&form);
    panel->SetParent(&form);
    panel->SetBounds(50, 60, 200, 100);
    auto* edit = new TEdit(&form);
    edit->SetParent(panel);
    edit->SetBounds(10, 20, 80, 20);
    form.Show();
    EXPECT_EQ(edit->Left(), 10);
    EXPECT_EQ(edit->Widget()->mapTo(form.Widget(), QPoint(0, 0)), QPoint(60, 80));
    EXPECT_EQ(edit->ScreenToClient(form.ClientToScreen({65, 83})), (TPoint{5, 3}));
    EXPECT_EQ(form.ScreenToClient(edit->ClientToScreen({0, 0})), (TPoint{60, 80}));
    delete panel;  // the edit outlives its parent, off screen
    EXPECT_EQ(edit->Parent(), nullptr);
    EXPECT_EQ(form.ControlCount(), 0);
}

TEST(Control, EnabledReachesTheWidget) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->Enabled());
    EXPECT_FALSE(edit->Widget()->isEnabled());
}

}  // namespace
