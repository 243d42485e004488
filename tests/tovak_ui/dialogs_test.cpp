/*
 * Drives the library's dialog, beep, cursor, help and control helpers through the vcl layer.
 * Dialogs are caught by a scripted presenter instead of being shown, and the screen and help
 * system are hooked so each call is recorded. Message tests check the kind, type, caption,
 * buttons, text and help context of every box. Help tests install an OnHelp handler that logs the
 * command, the data and the cursor at the moment of the call. The findhelp tests build a real form
 * and move the real mouse. Screen hooks a test installs are undone by Application.Initialize, and
 * the help fixtures reset OnHelp and the cursor in TearDown.
 */
#include "Tovak/Tovak.h"

#include "vcl/Application.h"
#include "vcl/Dialogs.h"
#include "vcl/Edit.h"
#include "vcl/Forms.h"
#include "vcl/Image.h"
#include "vcl/ListBox.h"
#include "win32/windows.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <cstring>
#include <optional>
#include <vector>

namespace {

using namespace vcl;

// The presenter records every dialog, and the scope makes it the active one for the test. Members
// are built in order, so the scope is made after the presenter and destroyed before it.
class Messages : public ::testing::Test {
protected:
    ScriptedPresenter presenter;
    PresenterScope scope{presenter};
};

TEST_F(Messages, EachRoutineShowsItsTypeButtonsAndText) {
    struct Case {
        const char* routine;
        std::function<void()> call;
        TMsgDlgType type;
        const char* caption;
        TMsgDlgButtons buttons;
        std::string text;
    };
    // errorf, infof and usuref fill a printf-like template from an argument list, while usure
    // shows its question as given, so "%" and "%s" stay literal. notimpl shows fixed error text.
    const std::vector<Case> cases = {
        {"errorf",
         [] {
             Tovak::errorf("%d files in %s", {3, "C:\\x\\"});
         },
         mtError,
         "Error",
         {mbOK},
         "3 files in C:\\x\\"},
        {"infof",
         [] { Tovak::infof("%s not found in PATH", {"nulstrip"}); },
         mtInformation,
         "Information",
         {mbOK},
         "nulstrip not found in PATH"},
        {"usure",
         [] { Tovak::usure("100% sure? %s"); },
         mtConfirmation,
         "Confirm",
         {mbYes, mbNo},
         "100% sure? %s"},  // the question is shown unchanged
        {"usuref",
         [] { Tovak::usuref("You sure \"%s\" contains appropriate files? Go ahead?", {"/tmp/ex"}); },
         mtConfirmation,
         "Confirm",
         {mbYes, mbNo},
         "You sure \"/tmp/ex\" contains appropriate files? Go ahead?"},
        {"notimpl", [] { Tovak::notimpl(); }, mtError, "Error", {mbOK}, "Sorry; feature not implemented"},
    };
    // Each routine must add exactly one dialog; the count check after the loop confirms none shows
    // two.
    for (const Case& c : cases) {
        c.call();
        ASSERT_FALSE(presenter.Dialogs().empty()) << c.routine;
        const auto& shown = presenter.Last();
        EXPECT_EQ(shown.kind, DialogKind::MessageDlg) << c.routine;
        EXPECT_EQ(shown.type, c.type) << c.routine;
        EXPECT_EQ(shown.caption, c.caption) << c.routine;
        EXPECT_EQ(shown.buttons, c.buttons) << c.routine;
        EXPECT_EQ(shown.text, c.text) << c.routine;
        EXPECT_EQ(shown.help_context, 0) << c.routine;
    }
    EXPECT_EQ(presenter.Dialogs().size(), cases.size());
}

// Arguments that do not fit the template still give a box of the routine's own type, whose text
// begins with the fallback message, and usuref still returns the scripted answer.
TEST_F(Messages, AFormatThatDoesNotFitShowsTheFallbackInTheSameBox) {
    Tovak::errorf("%d", {"text"});
    EXPECT_EQ(presenter.Last().type, mtError);
    EXPECT_EQ(presenter.Last().text.rfind("Format() error in program!", 0), 0u) << presenter.Last().text;
    Tovak::infof("%d %d", {1});
    EXPECT_EQ(presenter.Last().type, mtInformation);
    EXPECT_EQ(presenter.Last().text.rfind("Format() error in program!", 0), 0u);
    // Answer sets the modal result the presenter gives for the dialog that follows.
    presenter.Answer(mrYes);
    EXPECT_TRUE(Tovak::usuref("%q", {}));
    EXPECT_EQ(presenter.Last().text.rfind("Format() error in program!", 0), 0u);
}

TEST_F(Messages, UsureIsTrueOnlyForYes) {
    struct Case {
        TModalResult answer;
        bool result;
    };
    // Only mrYes yields true; mrNo, mrCancel and mrNone all yield false. The answer is set again
    // before each of the two calls.
    for (const Case& c : std::vector<Case>{{mrYes, true}, {mrNo, false}, {mrCancel, false}, {mrNone, false}}) {
        presenter.Answer(c.answer);
        EXPECT_EQ(Tovak::usure("Go ahead?"), c.result) << c.answer;
        presenter.Answer(c.answer);
        EXPECT_EQ(Tovak::usuref("Go %s?", {"ahead"}), c.result) << c.answer;
    }
}

TEST(Beep, QuickbeepAsksForTheSimpleBeep) {
    std::vector<win32::UINT> types;
    win32::ScreenHooks hooks;
    // The hook records each type value quickbeep passes, and the application's hooks are restored
    // before the check.
    hooks.beep = [&](win32::UINT type) { types.push_back(type); };
    win32::InstallScreenHooks(hooks);
    Tovak::quickbeep();
    Application.Initialize();  // back to the application's hooks
    EXPECT_EQ(types, std::vector<win32::UINT>{0xFFFF});
}

// First the real screen depth must come through; then a hooked depth of 16 must win. The value is
// read before Application.Initialize removes the hook.
TEST(PixelBits, IsTheScreensDepth) {
    EXPECT_EQ(Tovak::pixelbits(), QGuiApplication::primaryScreen()->depth());
    win32::ScreenHooks hooks;
    hooks.bits_per_pixel = [] { return 16; };
    win32::InstallScreenHooks(hooks);
    const auto bits = Tovak::pixelbits();
    Application.Initialize();
    EXPECT_EQ(bits, 16);
}

// Records the help calls and the cursor showing during them.
class Help : public ::testing::Test {
protected:
    // The cursor is captured inside the handler, so tests can see what shows during a help call,
    // not only after it.
    struct Call {
        std::int32_t command;
        std::intptr_t data;
        TCursor cursor;
    };
    void SetUp() override {
        // The handler returns the fixture's answer, which tests set to choose the result of the
        // help call.
        Application.OnHelp = [this](std::int32_t command, std::intptr_t data) {
            calls.push_back({command, data, Screen.Cursor()});
            return answer;
        };
    }
    void TearDown() override {
        Application.OnHelp = nullptr;
        Screen.SetCursor(crDefault);
    }
    std::vector<Call> calls;
    bool answer = false;
};

// hglass sets the hourglass and a Qt override cursor. contexthelp passes HELP_CONTEXT and its
// number to OnHelp and returns the handler's answer; afterward the cursor is the default and no
// override cursor remains.
TEST_F(Help, ContextHelpShowsTheHourglassThenLeavesTheDefaultCursor) {
    Tovak::hglass();
    EXPECT_EQ(Screen.Cursor(), crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Tovak::contexthelp(42));
    answer = true;
    EXPECT_TRUE(Tovak::contexthelp(7));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].command, HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, 42);
    EXPECT_EQ(calls[0].cursor, crHourGlass);
    EXPECT_EQ(calls[1].data, 7);
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Help, WithoutAHelpSystemContextHelpIsFalse) {
    // Without a handler, both calls are false and the cursor stays the default.
    Application.OnHelp = nullptr;
    EXPECT_FALSE(Tovak::contexthelp(1));
    EXPECT_FALSE(Tovak::helpoid("vector"));
    EXPECT_EQ(Screen.Cursor(), crDefault);
}

// helpoid sends command 0x105 with the keyword's address as data, and the handler reads it as a C
// string, so the keyword has to live through the call.
TEST_F(Help, HelpoidPassesTheKeywordsAddress) {
    const char keyword[] = "accumulate";
    answer = true;
    EXPECT_TRUE(Tovak::helpoid(keyword));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, 0x105);
    EXPECT_STREQ(reinterpret_cast<const char*>(calls[0].data), "accumulate");
    EXPECT_EQ(calls[0].cursor, crHourGlass);
    EXPECT_EQ(Screen.Cursor(), crDefault);
}

// One dcursor after two hglass calls is enough to bring back the default cursor and clear the
// override.
TEST(Cursor, DcursorEndsTheHourglass) {
    Tovak::hglass();
    Tovak::hglass();
    Tovak::dcursor();
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A windowed container, so that a control can sit inside another.
struct Panel : TWinControl {
    // Wrapping a fresh QWidget makes a windowed control that others can be parented to; TImage,
    // unlike it, is not windowed.
    explicit Panel(TComponent* owner) : TWinControl(owner, new QWidget) {}
};

// A real form with real controls; the mouse is moved as the user would.
class FindHelp : public Help {
protected:
    void SetUp() override {
        Help::SetUp();
        // With the handler answering false, any true result from findhelp comes from the hit
        // alone.
        answer = false;  // findhelp is true on a hit whatever the help call says
        form.SetBounds(100, 80, 640, 419);
        cover = place(new TImage(&form), 0, 0, 300, 300, 0);  // not windowed: never a hit
        edit = place(new TEdit(&form), 10, 20, 100, 30, 11);
        silent = place(new TListBox(&form), 200, 20, 100, 100, 0);
        behind = place(new TListBox(&form), 250, 50, 100, 100, 33);  // under `silent` in part
        panel = place(new Panel(&form), 400, 200, 200, 150, 0);
        inner = new TEdit(&form);
        inner->SetParent(panel);
        inner->SetBounds(30, 40, 50, 20);  // on screen at 430, 240 of the form
        inner->SetHelpContext(55);
        form.Show();
    }
    template <typename C>
    C* place(C* c, int l, int t, int w, int h, int context) {
        c->SetParent(&form);
        c->SetBounds(l, t, w, h);
        c->SetHelpContext(context);
        return c;
    }
    // Puts the mouse at a point of the form's client area and asks.
    std::optional<std::int32_t> help_at(int x, int y) {
        // The client point is turned into screen coordinates, and the real mouse is moved there
        // for findhelp to read.
        const TPoint screen = form.ClientToScreen({x, y});
        QCursor::setPos(screen.X, screen.Y);
        calls.clear();
        const bool found = Tovak::findhelp(&form);
        // findhelp is true exactly when a help call was made, and then it makes exactly one, with
        // HELP_CONTEXT.
        EXPECT_EQ(found, !calls.empty()) << x << "," << y;
        if (!found) return std::nullopt;
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].command, HELP_CONTEXT);
        return static_cast<std::int32_t>(calls[0].data);
    }

    TForm form{nullptr};
    TImage* cover = nullptr;
    TEdit* edit = nullptr;
    TListBox* silent = nullptr;
    TListBox* behind = nullptr;
    Panel* panel = nullptr;
    TEdit* inner = nullptr;
};

TEST_F(FindHelp, OnlyPointsStrictlyInsideAControlHit) {
    struct Case {
        int x, y;
        std::optional<std::int32_t> context;
    };
    // A hit needs Left < x < Left + Width and Top < y < Top + Height; the edit spans 10 to 110 by
    // 20 to 50, so 11,21 and 109,49 hit, while 10,35 and 110,35 miss. The image covering it is not
    // windowed, so it neither hits nor blocks.
    const std::vector<Case> cases = {
        {50, 35, 11},             // inside the edit, under the image
        {11, 21, 11},             // just inside the top left corner
        {109, 49, 11},            // just inside the bottom right corner
        {10, 35, std::nullopt},   // on the left edge
        {50, 20, std::nullopt},   // on the top edge
        {110, 35, std::nullopt},  // at Left + Width
        {20, 50, std::nullopt},   // at Top + Height
        {5, 5, std::nullopt},     // on the image only
    };
    for (const Case& c : cases) EXPECT_EQ(help_at(c.x, c.y), c.context) << c.x << "," << c.y;
    EXPECT_EQ(Screen.Cursor(), crDefault);
}

TEST_F(FindHelp, TheFirstHitDecidesEvenWithoutHelp) {
    // 275,75 lies in both silent (200 to 300 by 20 to 120) and behind (250 to 350 by 50 to 150).
    // silent is checked first and has context 0, so no help comes, although behind has 33.
    EXPECT_EQ(help_at(275, 75), std::nullopt);  // in `silent` (context 0) and in `behind`
    EXPECT_EQ(help_at(320, 75), 33);            // in `behind` only
}

TEST_F(FindHelp, ControlsAreComparedWithTheirOwnValuesRelativeToTheirParent) {
    // inner's bounds are relative to the panel but are tested against form client points: 450,250
    // lands in the panel, which has context 0, while 50,55 falls inside inner's own values, 30 to
    // 80 by 40 to 60, and gives 55.
    EXPECT_EQ(help_at(450, 250), std::nullopt);  // where `inner` shows: its panel has no help
    EXPECT_EQ(help_at(50, 50 + 5), 55);          // inside 30..80 x 40..60, though that is the form's
}

TEST(EditSelect, SelectsTheWholeText) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetText("hello world");
    edit->LineEdit()->setCursorPosition(4);
    // The selection covers 0 to the full length, whatever the cursor position was; empty text
    // gives start 0 and length 0.
    Tovak::editselect(edit);
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 11);
    EXPECT_EQ(edit->LineEdit()->selectedText(), QStringLiteral("hello world"));
    edit->SetText("");
    Tovak::editselect(edit);
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 0);
}

TEST(FirstSelected, IsTheFirstSelectedIndexOrZero) {
    TForm form(nullptr);
    auto* box = new TListBox(&form);
    box->SetParent(&form);
    // An empty box, no selection, and item 0 selected all give 0. Otherwise the lowest selected
    // index wins, and in single-select mode the item index counts.
    EXPECT_EQ(Tovak::firstselected(box), 0);  // empty
    for (int i = 0; i < 8; ++i) box->Items().Add("item " + std::to_string(i));
    EXPECT_EQ(Tovak::firstselected(box), 0);  // none selected
    box->SetMultiSelect(true);
    box->SetSelected(5, true);
    box->SetSelected(2, true);
    EXPECT_EQ(Tovak::firstselected(box), 2);
    box->SetSelected(2, false);
    EXPECT_EQ(Tovak::firstselected(box), 5);
    box->SetMultiSelect(false);
    box->SetItemIndex(7);
    EXPECT_EQ(Tovak::firstselected(box), 7);
}

TEST(FontSize, SizesArePositiveAndGrowWithTheText) {
    TFont font;
    font.SetName("Courier New");
    font.SetHeight(-12);
    font.SetStyle({fsBold});
    std::int32_t previous = 0;
    std::int32_t height = 0;
    for (const char* text : {"a", "abc", "abcdefgh", "abcdefgh abcdefgh"}) {
        // -1 is set first, so a call that writes nothing fails the checks.
        std::int32_t w = -1, h = -1;
        Tovak::fontsize(text, &font, w, h);
        // Width must grow strictly with each longer text, while height stays the same across
        // texts, at least 12, and grows when the font height goes from -12 to -24.
        EXPECT_GT(w, previous) << text;
        EXPECT_GE(h, 12) << text;
        if (height != 0) {
            EXPECT_EQ(h, height) << text;
        }
        previous = w;
        height = h;
    }
    font.SetHeight(-24);
    std::int32_t w = 0, h = 0;
    Tovak::fontsize("a", &font, w, h);
    EXPECT_GT(h, height);
}

}  // namespace
