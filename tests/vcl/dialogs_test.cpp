/*
 * Tests the dialog layer through three presenters: a scripted one that records each dialog and
 * replays queued answers, a console one that writes to standard error and answers with no user,
 * and the Qt one, driven by timers that act on the real modal widget. A PresenterScope installs a
 * presenter for its lifetime, so MessageDlg, ShowMessage, Application.MessageBox, RunInputDialog
 * and TFontDialog::Execute reach whichever presenter is current. Scripted tests queue answers
 * before each call, then inspect the last recorded dialog. Qt tests must schedule their action
 * before the blocking call, because the dialog's own event loop is what runs the timer.
 */
#include "vcl/Dialogs.h"
#include "vcl/Application.h"
#include "vcl/FontDialog.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using namespace vcl;

// The scope is declared after the presenter, so it is destroyed first and restores the previous
// presenter while the scripted one still exists.
class Dialogs : public ::testing::Test {
protected:
    // This title becomes the caption for ShowMessage and for mtCustom message dialogs, as the
    // expectations for "Tamarel" below show.
    void SetUp() override { Application.SetTitle("Tamarel"); }
    ScriptedPresenter presenter;
    PresenterScope scope{presenter};
};

TEST_F(Dialogs, MessageDlgShowsTheTypesCaptionTextAndButtons) {
    struct Case {
        TMsgDlgType type;
        const char* caption;
        TMsgDlgButtons buttons;
        TModalResult answer;
    };
    const std::vector<Case> cases = {
        {mtWarning, "Warning", {mbOK}, mrOk},
        {mtError, "Error", {mbOK}, mrOk},
        {mtInformation, "Information", {mbOK}, mrOk},
        {mtConfirmation, "Confirm", {mbYes, mbNo}, mrNo},
        {mtCustom, "Tamarel", {mbYes, mbNo, mbCancel}, mrCancel},
    };
    // Answers are consumed in queue order, one per call, so the nth MessageDlg below gets the nth
    // case's answer.
    for (const Case& c : cases) presenter.Answer(c.answer);
    for (const Case& c : cases) {
        // A nonzero help context checks that the value is passed through to the record unchanged.
        EXPECT_EQ(MessageDlg("text of " + std::string(c.caption), c.type, c.buttons, 7), c.answer);
        const auto& shown = presenter.Last();
        EXPECT_EQ(shown.kind, DialogKind::MessageDlg);
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.text, "text of " + std::string(c.caption));
        EXPECT_EQ(shown.type, c.type);
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(shown.help_context, 7);
        EXPECT_EQ(shown.answer, c.answer);
    }
}

TEST_F(Dialogs, ScriptedAnswersComeInOrderThenTheDefault) {
    presenter.Answer(mrYes);
    presenter.Answer(mrNo);
    EXPECT_EQ(MessageDlg("1", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
    EXPECT_EQ(MessageDlg("2", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
    // With the queue empty and no default set, the answer is mrCancel, as when the window is
    // closed.
    EXPECT_EQ(MessageDlg("3", mtConfirmation, {mbYes, mbNo}, 0), mrCancel);  // closed
    presenter.SetDefaultAnswer(mrYes);
    EXPECT_EQ(MessageDlg("4", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
    // Every call is recorded, including those answered by the default, so four dialogs are kept.
    EXPECT_EQ(presenter.Dialogs().size(), 4u);
    presenter.Clear();
    // Last() on an empty record throws rather than returning a dangling reference.
    EXPECT_THROW(presenter.Last(), std::logic_error);
}

TEST_F(Dialogs, ShowMessageIsAnOkBoxCaptionedWithTheTitle) {
    ShowMessage("Sorry, not implemented yet");
    const auto& shown = presenter.Last();
    EXPECT_EQ(shown.kind, DialogKind::ShowMessage);
    EXPECT_EQ(shown.caption, "Tamarel");
    EXPECT_EQ(shown.text, "Sorry, not implemented yet");
    EXPECT_EQ(shown.type, mtCustom);
    EXPECT_EQ(shown.buttons, TMsgDlgButtons{mbOK});
}

TEST_F(Dialogs, MessageBoxFlagsChooseIconAndButtons) {
    struct Case {
        std::int32_t flags;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        TModalResult answer;
        std::int32_t result;
    };
    // Each flag value combines one button group with an optional icon; with no icon flag the type
    // is mtCustom.
    const std::vector<Case> cases = {
        {MB_OK, mtCustom, {mbOK}, mrOk, IDOK},
        {MB_OK, mtCustom, {mbOK}, mrCancel, IDOK},  // closed: still OK
        {MB_OKCANCEL | MB_ICONINFORMATION, mtInformation, {mbOK, mbCancel}, mrCancel, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, mtConfirmation, {mbYes, mbNo}, mrNo, IDNO},
        {MB_YESNOCANCEL | MB_ICONWARNING, mtWarning, {mbYes, mbNo, mbCancel}, mrYes, IDYES},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, mtError, {mbAbort, mbRetry, mbIgnore}, mrIgnore, IDIGNORE},
        {MB_RETRYCANCEL, mtCustom, {mbRetry, mbCancel}, mrRetry, IDRETRY},
    };
    for (const Case& c : cases) {
        presenter.Answer(c.answer);
        EXPECT_EQ(Application.MessageBox("Select an exe in the list box!", "oops", c.flags), c.result) << c.flags;
        const auto& shown = presenter.Last();
        EXPECT_EQ(shown.kind, DialogKind::MessageBox);
        EXPECT_EQ(shown.caption, "oops");
        EXPECT_EQ(shown.text, "Select an exe in the list box!");
        EXPECT_EQ(shown.type, c.type) << c.flags;
        EXPECT_EQ(shown.buttons, c.buttons) << c.flags;
    }
}

TEST_F(Dialogs, TheInputDialogIsRecordedWithWhatItOpenedOnAndAnsweredFromTheScript) {
    // Fields in order are caption, save name, input text, arguments and the save flag.
    RunInputRequest request{"Run x.exe with input", "x.in", "from x.in\n", "-v", false};
    // Only input, arguments and save are copied back from an answer; its caption and save name are
    // never used, as the checks below show.
    RunInputRequest entered{"ignored", "ignored", "typed\n", "a 'b c'", true};
    presenter.AnswerRunInput(entered);
    // A cancellation queued after the answer, for the first pass of the loop below.
    presenter.CancelRunInput();
    ASSERT_TRUE(RunInputDialog(request));
    EXPECT_EQ(request.caption, "Run x.exe with input");
    EXPECT_EQ(request.save_name, "x.in");
    EXPECT_EQ(request.input, "typed\n");
    EXPECT_EQ(request.arguments, "a 'b c'");
    EXPECT_TRUE(request.save);
    const auto& shown = presenter.Last();
    EXPECT_EQ(shown.kind, DialogKind::RunInput);
    EXPECT_EQ(shown.caption, "Run x.exe with input");
    // The record keeps the request as it was shown, not the values the answer put back.
    EXPECT_EQ(shown.run_input.input, "from x.in\n");
    EXPECT_EQ(shown.run_input.arguments, "-v");
    EXPECT_EQ(shown.answer, mrOk);

    // Cancelled, and then with nothing queued: the request is untouched.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(RunInputDialog(request));
        EXPECT_EQ(request.input, "typed\n");
        EXPECT_EQ(presenter.Last().answer, mrCancel);
    }
}

TEST(Presenter, ScopesNestAndRestore) {
    // With no scope active, Presenter() falls back to the Qt presenter because a QApplication
    // exists.
    EXPECT_NE(dynamic_cast<QtPresenter*>(&Presenter()), nullptr);  // a QApplication exists
    ScriptedPresenter outer, inner;
    {
        PresenterScope a(outer);
        {
            PresenterScope b(inner);
            ShowMessage("inner");
        }
        ShowMessage("outer");
    }
    EXPECT_NE(dynamic_cast<QtPresenter*>(&Presenter()), nullptr);
    ASSERT_EQ(inner.Dialogs().size(), 1u);
    ASSERT_EQ(outer.Dialogs().size(), 1u);
    EXPECT_EQ(inner.Last().text, "inner");
    EXPECT_EQ(outer.Last().text, "outer");
}

// The console prints "caption: text" once per dialog and never waits for a user.
TEST(Presenter, ConsoleWritesToStandardErrorAndAnswersNoOrCancel) {
    ConsolePresenter console;
    PresenterScope scope(console);
    struct Case {
        TMsgDlgButtons buttons;
        TModalResult answer;
    };
    // The expected answer is No when No is offered, otherwise Cancel, otherwise OK or Abort, as
    // these cases pick.
    for (const Case& c : std::vector<Case>{{{mbYes, mbNo}, mrNo},
                                           {{mbYes, mbNo, mbCancel}, mrNo},
                                           {{mbOK, mbCancel}, mrCancel},
                                           {{mbOK}, mrOk},
                                           {{mbAbort, mbRetry, mbIgnore}, mrAbort}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageDlg("Go ahead?", mtConfirmation, c.buttons, 0), c.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Confirm: Go ahead?\n");
    }
    TFontDialog dialog(nullptr);
    // With no window, the font dialog reports that nothing was chosen.
    EXPECT_FALSE(dialog.Execute());
    RunInputRequest request{"Run x.exe with input", "x.in", "1\n", "", false};
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(RunInputDialog(request));
    // The run-input dialog cannot be answered on the console, so it says so and returns false.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Run x.exe with input: needs a window\n");
}

TEST(FontDialog, ScriptedChoiceSetsFaceSizeAndStyleButKeepsColour) {
    ScriptedPresenter presenter;
    PresenterScope scope(presenter);
    TFontDialog dialog(nullptr);
    dialog.SetMinFontSize(6);
    dialog.SetMaxFontSize(30);
    dialog.Font().SetName("Courier New");
    dialog.Font().SetHeight(-12);
    dialog.Font().SetColor(clBlack);
    // Nothing is queued, so Execute returns false and the font is left as set above.
    EXPECT_FALSE(dialog.Execute());  // nothing queued: cancelled
    EXPECT_EQ(dialog.Font().Name(), "Courier New");

    TFont chosen;
    chosen.SetName("Liberation Serif");
    chosen.SetHeight(-20);
    chosen.SetStyle({fsItalic});
    chosen.SetColor(clRed);
    // The cancellation is queued first, so the first Execute below consumes it and the second gets
    // the chosen font.
    presenter.CancelFont();
    presenter.AnswerFont(chosen);
    EXPECT_FALSE(dialog.Execute());
    // Still the starting height of -12, since the cancelled run changed nothing.
    EXPECT_EQ(dialog.Font().Height(), -12);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Font().Name(), "Liberation Serif");
    EXPECT_EQ(dialog.Font().Height(), -20);
    EXPECT_EQ(dialog.Font().Style(), TFontStyles{fsItalic});
    // Face, height and style are taken from the answer, but the colour stays black rather than the
    // answer's red.
    EXPECT_EQ(dialog.Font().Color(), clBlack);
    const auto& shown = presenter.Last();
    EXPECT_EQ(shown.kind, DialogKind::FontDialog);
    // The record shows the font the dialog opened on, not the one chosen.
    EXPECT_EQ(shown.font_name, "Courier New");
    EXPECT_EQ(shown.font_height, -12);
    EXPECT_EQ(shown.font_request.min_size, 6);
    EXPECT_EQ(shown.font_request.max_size, 30);
    EXPECT_EQ(shown.answer, mrOk);
}

// Works the real dialog the way a user would, once it is on screen.
template <typename Dialog>
void when_shown(std::function<void(Dialog*)> act) {
    // A zero-delay shot fires once the modal dialog's local event loop is running, so it must be
    // scheduled before the blocking call; at that moment the active modal widget is the dialog.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // A failed assertion here only returns from the lambda, leaving the dialog open.
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST(QtDialogs, MessageBoxShowsTheTypeAndAnswersTheButtonClicked) {
    when_shown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Confirm");
        EXPECT_EQ(box->text(), QString::fromLatin1("Enter caf\xE9?"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->buttons().size(), 2);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(MessageDlg("Enter caf\xE9?", mtConfirmation, {mbYes, mbNo}, 0), mrYes);

    // Closing the box without a button gives mrNo for a Yes/No box.
    when_shown<QMessageBox>([](QMessageBox* box) { box->close(); });  // the window's close box
    EXPECT_EQ(MessageDlg("Go ahead?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);

    when_shown<QMessageBox>([](QMessageBox* box) {
        // MB_OK carries no icon flag, so the box shows no icon.
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->windowTitle(), "sorry");
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(Application.MessageBox("alpha.cpp doesn't exist", "sorry", MB_OK), IDOK);
}

TEST(QtDialogs, FontDialogConfirmedKeepsTheStartingFontsStyle) {
    TFontDialog dialog(nullptr);
    dialog.Font().SetName("Liberation Mono");
    dialog.Font().SetHeight(-16);
    dialog.Font().SetStyle({fsBold});
    // Rejecting the real dialog makes Execute return false.
    when_shown<QFontDialog>([](QFontDialog* d) { d->reject(); });
    EXPECT_FALSE(dialog.Execute());
    // Accepting with no changes must keep the bold style and the -16 height it opened with.
    when_shown<QFontDialog>([](QFontDialog* d) { d->accept(); });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.Font().Style().Contains(fsBold));
    EXPECT_EQ(dialog.Font().Height(), -16);
}

TEST(QtDialogs, InputDialogHandsBackWhatWasTypedWhenRunIsPressed) {
    RunInputRequest request{"Run x.exe with input", "x.in", "1\n", "-v", false};
    when_shown<QDialog>([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Run x.exe with input");
        auto* input = dialog->findChild<QPlainTextEdit*>();
        auto* arguments = dialog->findChild<QLineEdit*>();
        auto* save = dialog->findChild<QCheckBox*>();
        ASSERT_TRUE(input && arguments && save);
        EXPECT_EQ(input->toPlainText(), "1\n");
        EXPECT_EQ(arguments->text(), "-v");
        // Mnemonic ampersands are stripped before comparing button and checkbox texts.
        EXPECT_EQ(save->text().remove('&'), "save as x.in");
        // Moving to the end before typing makes "2" and Return append "2\n" to the existing "1\n".
        input->moveCursor(QTextCursor::End);
        QTest::keyClicks(input, "2");
        QTest::keyClick(input, Qt::Key_Return);
        // Selecting all first makes the typed text replace "-v" instead of adding to it.
        arguments->selectAll();
        QTest::keyClicks(arguments, "a 'b c'");
        // The checkbox starts unchecked from the request, so one click sets save to true.
        save->click();
        QPushButton* run = nullptr;
        for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
            if (b->text().remove('&') == "Run") run = qobject_cast<QPushButton*>(b);
        ASSERT_NE(run, nullptr);
        // Run is the default button, so Return in a single-line field would also press it.
        EXPECT_TRUE(run->isDefault());
        run->click();
    });
    ASSERT_TRUE(RunInputDialog(request));
    EXPECT_EQ(request.input, "1\n2\n");
    EXPECT_EQ(request.arguments, "a 'b c'");
    EXPECT_TRUE(request.save);

    // Rejecting leaves the request exactly as the accepted run left it.
    when_shown<QDialog>([](QDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(RunInputDialog(request));
    EXPECT_EQ(request.input, "1\n2\n");
}

}  // namespace
