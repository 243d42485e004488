/*
 * Tests the vcl control classes built on Qt widgets: component ownership and freeing, windowed and
 * non-windowed controls, anchoring and top alignment on a resized form, visibility, parent fonts,
 * colours, tab order and coordinates, then the controls the browser uses: the memo's lines,
 * loading, pieced text and find bar, the combo box's change events, typing and item replacement,
 * list index errors, the check box, button and label. ControlsTest gives each test a shown 400 x
 * 300 form and a recording presenter, and make<T> creates a control that the form owns and
 * parents, so the form frees it. Widget tests drive Qt with QTest key and mouse events and read
 * the result back through both the vcl getters and the underlying Qt widgets.
 */
#include "vcl/Controls.h"
#include "vcl/Edit.h"
#include "vcl/Forms.h"
#include "vcl/Image.h"
#include "vcl/ListBox.h"

#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"
#include "test_support/watchdog.h"
#include "vcl/Button.h"
#include "vcl/CheckBox.h"
#include "vcl/ComboBox.h"
#include "vcl/Dialogs.h"
#include "vcl/Label.h"
#include "vcl/Memo.h"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vcl;

// A component that counts its own end.
struct Probe : TComponent {
    // Keeps a reference to the caller's counter, so the counter must outlive the probe; the
    // destructor adds one, letting a test count the frees an owner performs.
    Probe(TComponent* owner, int& ended) : TComponent(owner), ended_(ended) {}
    ~Probe() override { ++ended_; }
    int& ended_;
};

// A plain windowed container, as a panel would be.
struct Panel : TWinControl {
    // Gives TWinControl a bare QWidget as its widget, enough to parent other controls.
    explicit Panel(TComponent* owner) : TWinControl(owner, new QWidget) {}
};

// Components are listed in creation order, and out-of-range indexes on either side give nullptr
// rather than raising. Deleting b removes it from its owner's list, so c moves to 1, and the
// owner's destructor frees the remaining two, bringing the count to 3.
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

// An image is a TControl without being a TWinControl; edits, list boxes and forms are windowed.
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
    // Keeps each control with the anchors and bounds it was placed with, so expect_anchored can
    // work out where it should be after a resize.
    struct Placed {
        TControl* control;
        TAnchors anchors;
        std::int32_t left, top, width, height;
    };

    // The form's frame is 640 x 419, giving a client area of 632 x 392. The title is aligned to
    // the top, so its 632 x 17 bounds are recomputed from the client width.
    void SetUp() override {
        form.SetBounds(213, 173, 640, 419);
        title = add(new TImage(&form), {akLeft, akTop}, 0, 0, 632, 17);
        title->SetAlign(alTop);
        // Each entry repeats the anchors and bounds passed to add, so they can be compared after
        // the form is resized.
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

    // Parents the control first, so the bounds are in the form's client coordinates, then sets its
    // anchors.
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
            // A control anchored right only moves by the width change; anchored left and right it
            // stretches instead, and the same holds vertically. With dw = 160, the edit at 361
            // anchored top and right moves to 521, and the list box anchored on all four sides
            // grows from 618 to 778 wide.
            const bool left = p.anchors.Contains(akLeft), right = p.anchors.Contains(akRight);
            const bool top = p.anchors.Contains(akTop), bottom = p.anchors.Contains(akBottom);
            EXPECT_EQ(p.control->Left(), p.left + (right && !left ? dw : 0));
            EXPECT_EQ(p.control->Width(), p.width + (right && left ? dw : 0));
            EXPECT_EQ(p.control->Top(), p.top + (bottom && !top ? dh : 0));
            EXPECT_EQ(p.control->Height(), p.height + (bottom && top ? dh : 0));
            // Whenever the control has a Qt widget, that widget's geometry must match the vcl
            // bounds.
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

// The borders take 640 - 632 = 8 pixels across and 419 - 392 = 27 down.
TEST_F(AnchoredForm, ClientAreaIsTheFrameLessItsBorders) {
    EXPECT_EQ(form.Width(), 640);
    EXPECT_EQ(form.Height(), 419);
    EXPECT_EQ(form.ClientWidth(), 632);
    EXPECT_EQ(form.ClientHeight(), 392);
    expect_anchored(0, 0);
}

// dw and dh are the change in frame size: 800 - 640 = 160 and 500 - 419 = 81, then 500 - 640 =
// -140 and 300 - 419 = -119. Going back to 640 x 419 must restore every original bound exactly.
TEST_F(AnchoredForm, ResizingByCodeKeepsTheAnchoredDistances) {
    form.SetBounds(213, 173, 800, 500);
    expect_anchored(160, 81);
    form.SetBounds(213, 173, 500, 300);
    expect_anchored(-140, -119);
    form.SetBounds(213, 173, 640, 419);
    expect_anchored(0, 0);
}

// Resizing the Qt widget sets the client area, so 100 and 50 pixels more client means the same
// growth for the anchors, and Width follows the frame Qt reports.
TEST_F(AnchoredForm, ResizingTheWindowKeepsTheAnchoredDistances) {
    form.Show();
    form.Widget()->resize(632 + 100, 392 + 50);  // as the window system would
    EXPECT_EQ(form.ClientWidth(), 732);
    EXPECT_EQ(form.ClientHeight(), 442);
    EXPECT_EQ(form.Width(), form.Widget()->frameGeometry().width());  // the frame the system drew
    expect_anchored(100, 50);
}

// A second top-aligned control ignores its own left, top and width and stacks below the 17-pixel
// title at full client width; once the title is hidden it moves up to 0.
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

// Visible is the vcl flag and is true from the start; the widget shows only once the control has a
// parent and that form is shown. Hide and Show then switch both.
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

// A control keeps ParentFont while it has not changed its own font; own changed its name and
// height before getting a parent, so it never follows the form. A negative height is a pixel size,
// so -20 becomes pixelSize 20. Changing plain's height clears ParentFont, so the form's later -30
// no longer reaches it.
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

// Setting a colour turns on background filling; clYellow arrives as (255, 255, 0) in the Window
// role and clNavy as (0, 0, 128) in WindowText.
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
    // Always moves at least once, then skips widgets that cannot take focus, as Tab does.
    do w = w->nextInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus);
    return w;
}

// Moving the third edit to 0 shifts the others up, giving edits 2, 0, 1. Asking for 99 puts edit 0
// at the last place, 2, giving edits 2, 1, 0, and the Qt focus chain follows each change. On show,
// focus goes to the first in tab order.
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

// The edit sits 10, 20 inside a panel at 50, 60, so in the form it is at 60, 80. A form point at
// 65, 83 is therefore 5, 3 in the edit. Deleting the panel leaves the edit, which the form owns,
// without a parent and removes the panel from the form's controls.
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

// ---- the controls the browser is built from: memo lines, combo box and check box events, labels

class ControlsTest : public ::testing::Test {
protected:
    // The form is shown so that children become visible and can take focus and keys.
    void SetUp() override {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        form->Show();
    }
    // The form is both owner and parent, so every control made here is freed with the form.
    template <typename T>
    T* make() {
        auto* control = new T(form.get());
        control->SetParent(form.get());
        control->SetBounds(10, 10, 200, 100);
        return control;
    }
    static std::vector<std::string> lines(const vcl::TMemo& memo) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < memo.Lines().Count(); ++i) out.push_back(memo.Lines().Strings(i));
        return out;
    }

    std::unique_ptr<vcl::TForm> form;
    vcl::ScriptedPresenter presenter;
    vcl::PresenterScope scope{presenter};
};

using Lines = std::vector<std::string>;

// Add returns the new line's index, and empty lines count as lines. After SetText without a
// closing line break, Add still starts a new line instead of extending the last one.
TEST_F(ControlsTest, MemoLinesCountOnlyWhatWasAdded) {
    auto* memo = make<vcl::TMemo>();
    EXPECT_EQ(memo->Lines().Count(), 0);
    EXPECT_EQ(memo->Lines().Add(""), 0);
    EXPECT_EQ(lines(*memo), Lines({""}));
    memo->Lines().Add("two");
    memo->Lines().Add("");
    EXPECT_EQ(lines(*memo), Lines({"", "two", ""}));
    memo->Lines().Clear();
    EXPECT_EQ(memo->Lines().Count(), 0);

    memo->SetText("no break at the end");
    memo->Lines().Add("next");
    EXPECT_EQ(lines(*memo), Lines({"no break at the end", "next"}));
}

// PutString only replaces existing lines: index 3 of 3 lines and index -1 both raise, and the
// count stays 3.
TEST_F(ControlsTest, MemoWritingALineReplacesItAndNeverAdds) {
    auto* memo = make<vcl::TMemo>();
    for (int i = 0; i < 3; ++i) memo->Lines().Add("");
    memo->Lines().PutString(1, "middle");
    memo->Lines().PutString(1, memo->Lines().Strings(1) + " more");
    EXPECT_EQ(lines(*memo), Lines({"", "middle more", ""}));
    EXPECT_THROW(memo->Lines().PutString(3, "beyond"), rtl::EStringListError);
    EXPECT_THROW(memo->Lines().Strings(-1), rtl::EStringListError);
    EXPECT_EQ(memo->Lines().Count(), 3);
}

// CR LF, lone LF and lone CR each end a line, and Text joins the lines with CR LF and no break
// after the last.
TEST_F(ControlsTest, MemoTextSplitsAtEveryLineBreakAndJoinsWithCrLf) {
    auto* memo = make<vcl::TMemo>();
    memo->SetText("a\r\nb\nc\rd");
    EXPECT_EQ(lines(*memo), Lines({"a", "b", "c", "d"}));
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc\r\nd");
    memo->SetText("Couldn't find Std~");
    EXPECT_EQ(lines(*memo), Lines({"Couldn't find Std~"}));
}

// A break at the end of a file adds no empty line, so "one\r\ntwo\r\n" gives two lines while
// "\n\n" gives two empty ones. CR followed by LF is one break, but LF followed by CR is two, so
// "a\r\r\nb\n\rc" gives a, empty, b, empty, c.
TEST_F(ControlsTest, MemoLoadsAFileWithAnyLineBreaks) {
    struct Case {
        std::string file;
        Lines lines;
    };
    const std::vector<Case> cases{
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb\n\rc", {"a", "", "b", "", "c"}},
        {"caf\xC3\xA9 \xE2\x82\xAC", {"caf\xC3\xA9 \xE2\x82\xAC"}},  // UTF-8 stays UTF-8
        {"caf\xE9\n\xFF", {"caf\xE9", "\xFF"}},                      // other bytes come back as they were
    };
    // One memo is reused, so each load must replace all the lines of the one before.
    test_support::TempDir dir;
    auto* memo = make<vcl::TMemo>();
    for (const Case& c : cases) {
        test_support::write_file(dir.path() / "f", c.file);
        memo->Lines().LoadFromFile((dir.path() / "f").string());
        EXPECT_EQ(lines(*memo), c.lines) << "file: " << ::testing::PrintToString(c.file);
    }
}

// What the memo shows, as a user copying all of it gets it.
QString copied_text(vcl::TMemo& memo) {
    // Keys go to the focus proxy when there is one, since that widget receives the shortcuts;
    // select all and copy put what the memo displays on the clipboard.
    memo.SetFocus();
    QWidget* target = memo.Widget()->focusProxy() ? memo.Widget()->focusProxy() : memo.Widget();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

// Lines() returns each line's bytes exactly as loaded, while the display decodes each line
// separately: the middle line, which is not valid UTF-8, shows as the text its expected UTF-8
// spelling decodes to, and the UTF-8 lines around it are displayed unchanged.
TEST_F(ControlsTest, MemoDecodesEachLineOnItsOwnSoOneOddLineGarblesOnlyItself) {
    const std::string utf8_line = "h\xC3\xA9llo \xE2\x82\xAC";
    const std::string latin1_line = "caf\xE9";
    test_support::TempDir dir;
    test_support::write_file(dir.path() / "f", utf8_line + "\n" + latin1_line + "\r\n" + utf8_line + "\n");
    auto* memo = make<vcl::TMemo>();
    memo->Lines().LoadFromFile((dir.path() / "f").string());
    EXPECT_EQ(lines(*memo), Lines({utf8_line, latin1_line, utf8_line})) << "every line comes back as its bytes";
    const QStringList shown = copied_text(*memo).split(QRegularExpression("\r\n|\n|\r"));
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[0], QString::fromUtf8("h\xC3\xA9llo \xE2\x82\xAC"));
    EXPECT_EQ(shown[1], QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(shown[2], shown[0]);

    // Lines written by code are decoded the same way.
    memo->Lines().PutString(0, latin1_line);
    // Lines written with PutString and Add also come back as the same bytes.
    memo->Lines().Add(utf8_line);
    EXPECT_EQ(lines(*memo), Lines({latin1_line, latin1_line, utf8_line, utf8_line}));
}

// Each file is fed through AppendText in pieces of 1 to 4 bytes, and both the lines and the
// editor's text must equal a load of the whole file. Clear runs before each piece size, so one
// run's leftovers cannot affect the next.
TEST_F(ControlsTest, MemoShowsTextAddedInPiecesAsALoadOfTheWholeWould) {
    // Pieces may split a CR LF, a UTF-8 sequence or a line that turns out to be Latin-1.
    const std::vector<std::string> files{
        "one\r\ntwo\r\n",
        "h\xC3\xA9llo \xE2\x82\xAC\r\ncaf\xE9 ok\rlast",
        "a\r\r\nb\n\rc\xFF\n\n",
        "\xE2\x82\xAC\xE2\x82\xAC x \xE2\x82\xAC\r",
    };
    test_support::TempDir dir;
    auto* loaded = make<vcl::TMemo>();
    auto* pieced = make<vcl::TMemo>();
    for (const std::string& file : files) {
        test_support::write_file(dir.path() / "f", file);
        loaded->Lines().LoadFromFile((dir.path() / "f").string());
        for (std::size_t piece = 1; piece <= 4; ++piece) {
            pieced->Lines().Clear();
            for (std::size_t at = 0; at < file.size(); at += piece) pieced->AppendText(file.substr(at, piece));
            const std::string what = ::testing::PrintToString(file) + " in pieces of " + std::to_string(piece);
            EXPECT_EQ(lines(*pieced), lines(*loaded)) << what;
            EXPECT_EQ(pieced->Editor()->text(), loaded->Editor()->text()) << what;
        }
    }
}

// 400000 lines of CR LF text must all load; the first and last lines check nothing was dropped or
// split, and the view must remain at the first line.
TEST_F(ControlsTest, MemoLoadsABigFileWhole) {
    constexpr int count = 400000;
    std::string file;
    for (int i = 0; i < count; ++i) file += "line " + std::to_string(i) + " of the big output, with some words\r\n";
    test_support::TempDir dir;
    test_support::write_file(dir.path() / "big", file);
    auto* memo = make<vcl::TMemo>();
    memo->Lines().LoadFromFile((dir.path() / "big").string());
    ASSERT_EQ(memo->Lines().Count(), count);
    EXPECT_EQ(memo->Lines().Strings(0), "line 0 of the big output, with some words");
    EXPECT_EQ(memo->Lines().Strings(count - 1), "line 399999 of the big output, with some words");
    EXPECT_EQ(memo->Editor()->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE), 0) << "the view starts at the top";
}

// Each name must raise EInOutError naming the path in double quotes, and the memo must keep
// "kept". The list covers a missing file, the directory itself, a FIFO and a link to /dev/zero.
TEST_F(ControlsTest, MemoLoadRaisesAtOnceOnAnUnreadableFileAndKeepsItsText) {
    test_support::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.cpp");
    auto* memo = make<vcl::TMemo>();
    memo->SetText("kept");
    // Before, the FIFO blocked the load and the link to /dev/zero read without end.
    const test_support::Watchdog watchdog("a load of what is not a regular file", std::chrono::seconds(10),
                                          std::size_t{128} << 20);
    for (const std::string& name : {dir / "missing", dir.str(), dir / "fifo", dir / "zero.cpp"}) {
        try {
            memo->Lines().LoadFromFile(name);
            ADD_FAILURE() << name << ": no error raised";
        } catch (const rtl::EInOutError& e) {
            EXPECT_NE(std::string(e.Message()).find("\"" + name + "\""), std::string::npos) << e.Message();
        }
        EXPECT_EQ(lines(*memo), Lines({"kept"})) << name;
    }
}

// Read-only blocks typed characters and Return, while Lines().Add from code still appends.
TEST_F(ControlsTest, ReadOnlyMemoRefusesTypingButCodeStillWrites) {
    auto* memo = make<vcl::TMemo>();
    memo->SetReadOnly(true);
    memo->SetText("fixed");
    memo->Editor()->setFocus();
    QTest::keyClicks(memo->Editor(), "typed");
    QTest::keyClick(memo->Editor(), Qt::Key_Return);
    EXPECT_EQ(memo->Text(), "fixed");
    memo->Lines().Add("by code");
    EXPECT_EQ(lines(*memo), Lines({"fixed", "by code"}));
}

// Word wrap is on by default; ssBoth keeps both bars always on. Setting a 5000-character line must
// leave the wrap mode and bars as they were, and SetWordWrap(false) changes only the wrap mode.
TEST_F(ControlsTest, MemoWrapsLongLinesByDefaultAndShowsBothScrollBarsOnRequest) {
    auto* memo = make<vcl::TMemo>();
    EXPECT_TRUE(memo->WordWrap());
    EXPECT_EQ(memo->Editor()->wrapMode(), QsciScintilla::WrapWord);
    memo->SetScrollBars(vcl::ssBoth);
    auto both_bars_shown = [&] {
        EXPECT_EQ(memo->Editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(memo->Editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    };
    both_bars_shown();
    memo->SetText(std::string(5000, 'w'));  // loading sets the wrap again
    EXPECT_EQ(memo->Editor()->wrapMode(), QsciScintilla::WrapWord);
    both_bars_shown();
    memo->SetWordWrap(false);
    EXPECT_EQ(memo->Editor()->wrapMode(), QsciScintilla::WrapNone);
    both_bars_shown();
}

class MemoFindTest : public ControlsTest {
protected:
    // Four lines, three of which hold "beta" in some case. The ASSERT in SetUp ends the test early
    // if the window never becomes active.
    void SetUp() override {
        ControlsTest::SetUp();
        memo = make<vcl::TMemo>();
        memo->SetReadOnly(true);
        memo->SetText("alpha beta\nBeta gamma\nno match here\nlast beta");
        // Window shortcuts answer in the active window only.
        form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        memo->SetFocus();
    }
    // The line of the selection and its text.
    std::pair<int, QString> selection() const {
        // getSelection gives the start and end line and index; only the start line and the
        // selected text are kept.
        int line = -1, index = -1, to_line = -1, to_index = -1;
        memo->Editor()->getSelection(&line, &index, &to_line, &to_index);
        return {line, memo->Editor()->selectedText()};
    }
    // The search field is the first QLineEdit inside the find bar.
    QLineEdit* field() const { return memo->FindBar()->findChild<QLineEdit*>(); }

    vcl::TMemo* memo = nullptr;
};

TEST_F(MemoFindTest, FindsForwardBackwardAndAroundTheEndsIgnoringCase) {
    const QRect memo_place = memo->Widget()->geometry();
    EXPECT_FALSE(memo->FindBarVisible());
    EXPECT_EQ(memo->Editor()->geometry(), QRect(QPoint(0, 0), memo_place.size())) << "closed, the text fills the memo";

    QTest::keyClick(memo->Editor(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(memo->FindBarVisible());
    ASSERT_TRUE(field()->hasFocus());
    QTest::keyClicks(field(), "beta");
    EXPECT_EQ(selection(), std::make_pair(0, QString("beta"))) << "typing finds the first match";
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(selection(), std::make_pair(1, QString("Beta")));
    QTest::keyClick(field(), Qt::Key_F3);
    EXPECT_EQ(selection(), std::make_pair(3, QString("beta")));
    QTest::keyClick(field(), Qt::Key_F3);
    EXPECT_EQ(selection(), std::make_pair(0, QString("beta"))) << "past the last match: back to the first";
    QTest::keyClick(field(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::make_pair(3, QString("beta"))) << "before the first match: the last";
    QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::make_pair(1, QString("Beta")));
    EXPECT_EQ(memo->Widget()->geometry(), memo_place) << "the bar shares the memo's place";

    field()->selectAll();
    QTest::keyClicks(field(), "delta");
    EXPECT_FALSE(memo->FindNext());
    EXPECT_EQ(selection().first, 1) << "no match moves nothing";

    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(memo->FindBarVisible());
    EXPECT_TRUE(memo->Editor()->hasFocus());
    EXPECT_EQ(memo->Editor()->geometry(), QRect(QPoint(0, 0), memo_place.size()));
    EXPECT_EQ(memo->Text(), "alpha beta\r\nBeta gamma\r\nno match here\r\nlast beta") << "finding never edits";
}

TEST_F(MemoFindTest, EscInTheTextClosesTheBarAndF3WorksFromTheText) {
    memo->ShowFindBar();
    QTest::keyClicks(field(), "gamma");
    memo->SetFocus();
    QTest::keyClick(memo->Editor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(memo->Editor(), Qt::Key_F3);
    EXPECT_EQ(selection(), std::make_pair(1, QString("gamma")));
    QTest::keyClick(memo->Editor(), Qt::Key_Escape);
    EXPECT_FALSE(memo->FindBarVisible());
}

class ComboTest : public ControlsTest {
protected:
    // OnChange records ItemIndex at the moment it fires, so the tests see the position each event
    // reported.
    void SetUp() override {
        ControlsTest::SetUp();
        combo = make<vcl::TComboBox>();
        combo->SetBounds(10, 10, 200, 23);
        combo->OnChange = [this](rtl::TObject* sender) {
            EXPECT_EQ(sender, combo);
            changes.push_back(combo->ItemIndex());
        };
    }
    // Adds the names through AddStrings, the path taken when a whole list is copied in.
    void fill(const std::vector<std::string>& names) {
        rtl::TStringList list;
        for (const auto& n : names) list.Add(n);
        combo->Items().AddStrings(list);
    }

    vcl::TComboBox* combo = nullptr;
    std::vector<std::int32_t> changes;  // ItemIndex as each OnChange saw it
};

// No call from code fires OnChange: adding items, selecting, setting text, selecting outside the
// items (which gives -1) and clearing, after which the text is empty.
TEST_F(ComboTest, CodeNeverFiresOnChange) {
    combo->Items().Add("one");
    combo->Items().Add("two");
    fill({"three", "four"});
    combo->SetItemIndex(2);
    combo->SetText("free text");
    combo->SetItemIndex(7);  // outside: no selection
    combo->Items().Clear();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
}

// Adding items selects none and leaves the typed "(none)"; selecting index 1 then shows that
// item's text.
TEST_F(ComboTest, AddingItemsSelectsNothingAndKeepsTheText) {
    combo->SetText("(none)");
    combo->Items().Add("first");
    fill({"second"});
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "(none)");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "second");
}

// F4 opens the list; moving inside it fires nothing, and Return picks index 2, two down from 0. Up
// on the closed box picks 1 right away.
TEST_F(ComboTest, PickingFromTheListFiresOnChangeWithTheNewPosition) {
    fill({"a.exe", "b.exe", "c.exe"});
    combo->SetItemIndex(0);
    combo->Combo()->setFocus();
    QTest::keyClick(combo->Combo(), Qt::Key_F4);
    QAbstractItemView* list = combo->Combo()->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(changes.empty()) << "moving through the open list is not a pick";
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(changes, std::vector<std::int32_t>({2}));
    EXPECT_EQ(combo->Text(), "c.exe");

    QTest::keyClick(combo->Combo(), Qt::Key_Up);  // the arrow keys pick on a closed box too
    EXPECT_EQ(changes, std::vector<std::int32_t>({2, 1}));
}

// An edit fires OnChange only when the typed text names an item: exactly, or else as the only match
// ignoring the case of A to Z. Nothing completes a prefix.
TEST_F(ComboTest, AnEditFiresOnChangeOnlyWhenTheTypedTextNamesAnItem) {
    struct Case {
        const char* keys;
        std::vector<std::int32_t> changes;  // ItemIndex at each OnChange
        std::int32_t item_index;            // afterwards
    };
    // "gamma.exe" names index 3 exactly, even though "Gamma.exe" matches too when case is ignored;
    // "GAMMA.EXE" matches both when case is ignored and so names neither. "alpha.exex" fires once
    // for index 0 at its ninth key, then the extra x leaves ItemIndex at -1 without another event.
    const std::vector<Case> cases = {
        {"zq", {}, -1},           // no item holds it
        {"al", {}, -1},           // a prefix of alpha.exe alone: still no choice
        {"alpha.exe", {0}, 0},    // typed in full
        {"BETA.EXE", {1}, 1},     // beta.exe alone, ignoring case
        {"gamma.exe", {3}, 3},    // exactly gamma.exe, though Gamma.exe matches ignoring case too
        {"GAMMA.EXE", {}, -1},    // two items match ignoring case
        {"alpha.exex", {0}, -1},  // named alpha.exe on the way, then nothing
    };
    fill({"alpha.exe", "beta.exe", "Gamma.exe", "gamma.exe"});
    QComboBox* box = combo->Combo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        changes.clear();
        // Clears the selection from code, which fires nothing, so each case starts with no item.
        combo->SetItemIndex(-1);
        box->setFocus();
        // One key at a time with events handled in between, so every intermediate text is
        // examined; the "alpha.exex" case depends on this.
        for (const char* k = c.keys; *k != '\0'; ++k) {
            QTest::keyClicks(box, QString(QChar(*k)));
            QApplication::processEvents();
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(combo->ItemIndex(), c.item_index);
        EXPECT_EQ(combo->Text(), c.keys) << "the field keeps what was typed";
        EXPECT_EQ(combo->Items().Count(), 4) << "typed text never becomes an item";
    }
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
}

// A full name has already fired, so Enter adds no event. The prefix "al" shows the filter, and
// Enter picks alpha.exe (0) and hides it. Enter on a field showing the selected item fires 0
// again.
TEST_F(ComboTest, EnterPicksWhatTheFilterOrTheFieldShowsOnce) {
    fill({"alpha.exe", "beta.exe"});
    QComboBox* box = combo->Combo();
    box->setFocus();
    // A name typed in full has fired: Enter only accepts it.
    QTest::keyClicks(box, "beta.exe");
    QApplication::processEvents();
    ASSERT_EQ(changes, std::vector<std::int32_t>({1}));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(changes, std::vector<std::int32_t>({1}));
    EXPECT_EQ(combo->ItemIndex(), 1);
    // A prefix: Enter picks the filter's highlighted item, the one the prefix begins.
    combo->SetText("");
    QTest::keyClicks(box, "al");
    QApplication::processEvents();
    ASSERT_TRUE(combo->FilterVisible());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(changes, std::vector<std::int32_t>({1, 0}));
    EXPECT_EQ(combo->Text(), "alpha.exe");
    EXPECT_FALSE(combo->FilterVisible());
    // The field showing the selected item: Enter picks it again.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(changes, std::vector<std::int32_t>({1, 0, 0}));
}

// Selection follows the exact bytes: "b.exe" moves from 1 to 2 rather than staying on "B.exe" at
// 1, and when the name is gone the box selects none and clears its text. Later, with "c.exe"
// selected and "x" typed, the text is "c.exex"; once a replacement list holds that name it is
// selected at 2, and no OnChange runs.
TEST_F(ComboTest, ReplacingTheItemsKeepsTheSelectedNameOrTheTypedTextAndFiresNothing) {
    const auto replace = [this](const std::vector<std::string>& names) {
        rtl::TStringList list;
        for (const auto& n : names) list.Add(n);
        combo->ReplaceItems(list);
    };
    fill({"a.exe", "b.exe", "c.exe"});
    combo->SetItemIndex(1);
    replace({"0.exe", "B.exe", "b.exe", "c.exe"});
    EXPECT_EQ(combo->ItemIndex(), 2) << "the same bytes, not a namesake in another case";
    EXPECT_EQ(combo->Text(), "b.exe");
    replace({"0.exe", "c.exe"});
    EXPECT_EQ(combo->ItemIndex(), -1) << "a name gone selects none";
    EXPECT_EQ(combo->Text(), "");

    // Typed text stays, and the filter follows the new items.
    combo->SetItemIndex(1);
    QComboBox* box = combo->Combo();
    box->setFocus();
    QTest::keyClicks(box, "x");
    QApplication::processEvents();
    ASSERT_TRUE(combo->FilterVisible());
    replace({"0.exe", "c.exe", "c.exex"});
    EXPECT_EQ(combo->Text(), "c.exex");
    EXPECT_EQ(combo->ItemIndex(), 2) << "the typed text now names an item";
    EXPECT_TRUE(combo->FilterVisible());
    EXPECT_EQ(changes, std::vector<std::int32_t>({})) << "replacing items runs nothing";
}

// Items keep their bytes whatever their encoding, the text of a selected item is those same bytes,
// and index 2 of 2 raises.
TEST_F(ComboTest, ItemsKeepTheirExactBytes) {
    const std::string latin1 = "caf\xE9.exe";
    const std::string utf8 = "caf\xC3\xA9.exe";
    fill({latin1, utf8});
    EXPECT_EQ(combo->Items().Strings(0), latin1);
    EXPECT_EQ(combo->Items().Strings(1), utf8);
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text(), latin1);
    EXPECT_THROW(combo->Items().Strings(2), rtl::EStringListError);
}

// Reads past the end, negative reads, Selected and PutString on the combo box, list box and memo
// all raise EStringListError with the same wording, showing the bad index.
TEST_F(ControlsTest, EveryListNamesABadIndexInTheSameWords) {
    auto* combo = make<vcl::TComboBox>();
    auto* list = make<vcl::TListBox>();
    auto* memo = make<vcl::TMemo>();
    combo->Items().Add("one");
    list->Items().Add("one");
    memo->Lines().Add("one");
    const std::vector<std::pair<std::int32_t, std::function<void(std::int32_t)>>> reads = {
        {1, [&](std::int32_t i) { combo->Items().Strings(i); }},
        {-1, [&](std::int32_t i) { list->Items().Strings(i); }},
        {2, [&](std::int32_t i) { list->Selected(i); }},
        {1, [&](std::int32_t i) { memo->Lines().Strings(i); }},
        {-7, [&](std::int32_t i) { memo->Lines().PutString(i, "x"); }},
    };
    for (const auto& [index, read] : reads) {
        try {
            read(index);
            ADD_FAILURE() << "index " << index << ": no error raised";
        } catch (const rtl::EStringListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}

// The first SetChecked(true) changes the tick and fires; the second changes nothing and does not.
// The click unticks, and the last SetChecked ticks again, giving true, false, true.
TEST_F(ControlsTest, CheckBoxFiresOnClickForEveryChangeOfTheTick) {
    auto* box = make<vcl::TCheckBox>();
    box->SetCaption("tick");
    std::vector<bool> seen;
    box->OnClick = [&](rtl::TObject*) { seen.push_back(box->Checked()); };
    box->SetChecked(true);
    box->SetChecked(true);  // no change, no event
    QTest::mouseClick(box->CheckWidget(), Qt::LeftButton, {}, QPoint(6, box->CheckWidget()->height() / 2));
    box->SetChecked(true);
    EXPECT_EQ(seen, std::vector<bool>({true, false, true}));
}

// Unticking fires once, the handler ticks again and fires a second time, and that call finds the
// box ticked and stops, so calls ends at 2.
TEST_F(ControlsTest, CheckBoxEventSettingTheTickBackNestsOnce) {
    auto* box = make<vcl::TCheckBox>();
    box->SetChecked(true);
    int calls = 0;
    box->OnClick = [&](rtl::TObject*) {
        ++calls;
        if (!box->Checked()) box->SetChecked(true);
    };
    box->SetChecked(false);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(box->Checked());
}

// A click through Qt runs OnClick inside the guard: the exception is shown as an Exception dialog
// and the button's caption stays "Go".
TEST_F(ControlsTest, ButtonClickRunsItsHandlerInsideTheGuard) {
    auto* button = make<vcl::TButton>();
    button->SetCaption("Go");
    int clicks = 0;
    button->OnClick = [&](rtl::TObject*) {
        ++clicks;
        throw rtl::EInOutError("handler failed");
    };
    QTest::mouseClick(button->PushButton(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    ASSERT_FALSE(presenter.Dialogs().empty());
    EXPECT_EQ(presenter.Last().kind, vcl::DialogKind::Exception);
    EXPECT_EQ(presenter.Last().text, "handler failed");
    EXPECT_EQ(button->PushButton()->text().toStdString(), "Go");
}

// With AutoSize on, the width follows the Qt label's size hint. With it off, the 300 x 13 bounds
// stay. The caption is plain text, so the markup is shown as typed, and taCenter becomes
// AlignHCenter.
TEST_F(ControlsTest, LabelSizesToItsTextOnlyWithAutoSize) {
    auto* sized = make<vcl::TLabel>();
    sized->SetCaption("a fairly long caption for a label");
    EXPECT_EQ(sized->Width(), sized->LabelWidget()->sizeHint().width());

    auto* fixed = make<vcl::TLabel>();
    fixed->SetAutoSize(false);
    fixed->SetAlignment(vcl::taCenter);
    fixed->SetBounds(0, 0, 300, 13);
    fixed->SetCaption("x <b>not bold</b>");
    EXPECT_EQ(fixed->Width(), 300);
    EXPECT_EQ(fixed->Height(), 13);
    EXPECT_EQ(fixed->LabelWidget()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(fixed->LabelWidget()->alignment() & Qt::AlignHCenter);
}

}  // namespace
