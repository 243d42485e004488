/*
 * Tests the vcl application layer over Qt. Guarded runs a callable and catches anything it throws;
 * the exception handler then shows the message through the current presenter as an error dialog
 * captioned with the application title, or writes it to standard error when no handler is set.
 * Handlers that Qt signals call into are guarded the same way, so an exception never leaves them
 * into Qt. Application is a single global shared by every test, so each test that changes it
 * (OnHelp, the exception handler, the window icon, created forms) puts it back before it ends.
 */
#include "vcl/Application.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Edit.h"
#include "vcl/Forms.h"
#include "win32/windows.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <stdexcept>

namespace {

using namespace vcl;
using Clock = std::chrono::steady_clock;

// PresenterScope is declared after the presenter it installs, so it is built after it and
// destroyed before it, and the presenter is never used after it is gone.
class Guard : public ::testing::Test {
protected:
    ScriptedPresenter presenter;
    PresenterScope scope{presenter};
};

// A standard exception shows its own message and anything else, here an int, shows "Unknown
// exception"; the third call still runs, so the program carries on after each.
TEST_F(Guard, AnEscapedExceptionIsShownAndTheProgramGoesOn) {
    Application.SetTitle("Tamarel");
    bool after = false;
    Guarded([] { throw rtl::EInOutError("Cannot open file Std~"); });
    Guarded([] { throw 42; });
    Guarded([&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(presenter.Dialogs().size(), 2u);
    const auto& shown = presenter.Dialogs()[0];
    EXPECT_EQ(shown.kind, DialogKind::Exception);
    EXPECT_EQ(shown.caption, "Tamarel");
    EXPECT_EQ(shown.text, "Cannot open file Std~");
    EXPECT_EQ(shown.type, mtError);
    EXPECT_EQ(shown.buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(presenter.Dialogs()[1].text, "Unknown exception");
}

// Setting text through the Qt line edit raises OnChange once per change; both throws are caught
// and shown, and the typed text "xy" stays in the edit.
TEST_F(Guard, AHandlerThatThrowsFromAQtSignalIsShown) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    int calls = 0;
    edit->OnChange = [&](rtl::TObject* sender) {
        EXPECT_EQ(sender, edit);
        ++calls;
        throw std::runtime_error("typed a bad byte");
    };
    edit->LineEdit()->setText(QStringLiteral("x"));  // as typing would
    edit->LineEdit()->insert(QStringLiteral("y"));
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(presenter.Dialogs().size(), 2u);
    EXPECT_EQ(presenter.Last().text, "typed a bad byte");
    EXPECT_EQ(edit->Text(), "xy");
}

// A presenter whose dialog itself throws, to check that a failure while showing an exception is
// still caught.
struct ThrowingPresenter : ScriptedPresenter {
    TModalResult ShowMessageDialog(const MessageRequest&) override { throw std::runtime_error("no screen"); }
};

// Guarded returns normally even though the dialog throws, and the original message "lost" reaches
// standard error.
TEST(GuardWithoutScreen, APresenterThatFailsStillKeepsTheExceptionFromQt) {
    ThrowingPresenter presenter;
    PresenterScope scope(presenter);
    ::testing::internal::CaptureStderr();
    Guarded([] { throw std::runtime_error("lost"); });
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("lost"), std::string::npos);
}

// SetExceptionHandler returns the handler it replaces, so restoring the application's handler must
// hand back the null put in above.
TEST(GuardWithoutScreen, WithoutTheApplicationsHandlerTheMessageGoesToStandardError) {
    const ExceptionHandler application = SetExceptionHandler(nullptr);
    ::testing::internal::CaptureStderr();
    bool after = false;
    Guarded([] { throw std::runtime_error("no application here"); });
    Guarded([&] { after = true; });
    // Without a handler the message is written alone, followed by one newline.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no application here\n");
    EXPECT_TRUE(after);
    EXPECT_EQ(SetExceptionHandler(application), nullptr);
}

struct CountingForm;
// CreateForm assigns through a reference to this pointer, which is how OnCreate can find its own
// form here.
CountingForm* Form1 = nullptr;  // the global the browser's free routines read

struct CountingForm : TForm {
    explicit CountingForm(TComponent* owner) : TForm(owner) {
        // Records whether Form1 already pointed at this form when OnCreate ran.
        OnCreate = [this](rtl::TObject*) { seen_self = Form1 == this; };
    }
    bool seen_self = false;
};

// The first form created becomes MainForm; the second form's OnCreate sees Form1 still pointing at
// the first, so its seen_self is false. Deleting the main form clears MainForm.
TEST(App, CreateFormStoresTheReferenceBeforeOnCreateAndTheFirstIsMain) {
    Application.CreateForm(Form1);
    EXPECT_TRUE(Form1->seen_self);
    EXPECT_EQ(Form1->Owner(), &Application);
    CountingForm* other = nullptr;
    Application.CreateForm(other);
    EXPECT_FALSE(other->seen_self);
    EXPECT_EQ(Application.MainForm(), Form1);
    delete Form1;
    Form1 = nullptr;
    EXPECT_EQ(Application.MainForm(), nullptr);
    delete other;
}

// Run shows the main form and returns once it closes; the timer fires 20 ms after Run's loop
// starts.
TEST(App, RunEndsWhenTheMainFormCloses) {
    TForm* form = nullptr;
    Application.CreateForm(form);
    QTimer::singleShot(20, [form] {
        EXPECT_TRUE(form->Widget()->isVisible());  // Run showed it
        form->Close();
    });
    Application.Run();
    EXPECT_TRUE(Application.Terminated());
    delete form;
}

// A TApplication of its own takes the test program's name as its title.
TEST(App, TitleDefaultsToTheProgramName) {
    TApplication app;
    EXPECT_EQ(app.Title(), "test_vcl");
    app.SetTitle("Tamarel");
    EXPECT_EQ(app.Title(), "Tamarel");
}

// Without OnHelp no help system answers and HelpCommand returns false; with it, the command and
// data pass through unchanged and its result is returned.
TEST(App, HelpCommandHasNoHelpSystemUnlessOnHelpAnswers) {
    EXPECT_FALSE(Application.HelpCommand(HELP_CONTEXT, 12));
    std::int32_t command = 0;
    std::intptr_t data = 0;
    Application.OnHelp = [&](std::int32_t c, std::intptr_t d) {
        command = c;
        data = d;
        return true;
    };
    EXPECT_TRUE(Application.HelpCommand(HELP_PARTIALKEY, 77));
    EXPECT_EQ(command, HELP_PARTIALKEY);
    EXPECT_EQ(data, 77);
    Application.OnHelp = nullptr;
}

TEST(App, ProcessMessagesHandlesWhatIsWaiting) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    Application.ProcessMessages();
    EXPECT_TRUE(ran);
}

// Waits in 10 s slices until the 20 ms timer has run; finishing under 9 s shows WaitForMessages
// returned on the event rather than at its time-out.
TEST(App, WaitForMessagesReturnsOnceAnEventHasBeenHandled) {
    bool ran = false;
    QTimer::singleShot(20, [&] { ran = true; });
    const auto start = Clock::now();
    while (!ran && Clock::now() - start < std::chrono::seconds(20)) Application.WaitForMessages(10000);
    EXPECT_TRUE(ran);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(9));  // not the whole time-out
}

// The win32 calls read from Qt: the cursor position set through QCursor, the bit depth of the
// primary screen, and a beep that reports success.
TEST(ScreenHooks, Win32ScreenCallsReachQt) {
    QCursor::setPos(QPoint(123, 45));
    win32::POINT p;
    ASSERT_TRUE(win32::GetCursorPos(&p));
    EXPECT_EQ(p.x, QCursor::pos().x());
    EXPECT_EQ(p.y, QCursor::pos().y());
    const win32::HDC dc = win32::CreateCompatibleDC(0);
    EXPECT_EQ(win32::GetDeviceCaps(dc, win32::BITSPIXEL), QGuiApplication::primaryScreen()->depth());
    win32::DeleteDC(dc);
    EXPECT_TRUE(win32::MessageBeep(0xFFFF));
}

}  // namespace

// The program's own SVG icon, drawn through Qt's SVG plugin, on every window.
TEST(ApplicationIcon, AnSvgIconBecomesEveryWindowsIcon) {
    // The application icon is global, so it is saved here and restored at the end.
    const QIcon before = QApplication::windowIcon();
    ASSERT_TRUE(Application.SetIcon(TAMAREL_SOURCE_DIR "/packaging/tamarel.svg"));
    TForm form(nullptr);
    // The form's window picks up the application icon; drawing it at 48 x 48 and reading the pixel
    // at (24, 24) checks the middle of the icon is not transparent.
    const QImage drawn = form.Widget()->windowIcon().pixmap(48, 48).toImage();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_NE(drawn.pixelColor(24, 24).alpha(), 0) << "the icon's middle is drawn";
    QApplication::setWindowIcon(before);
}

TEST(ApplicationIcon, AnIconThatCannotBeReadChangesNothing) {
    const QIcon before = QApplication::windowIcon();
    EXPECT_FALSE(Application.SetIcon("/nonexistent/tamarel.svg"));
    // An unchanged cache key shows the previous QIcon is still the one in use.
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), before.cacheKey());
}
