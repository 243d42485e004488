// Message dialogs and the one presenter that shows every modal dialog: real Qt dialogs, a
// scripted stand-in for tests, or standard error when there is no QApplication.
#pragma once
#include "vcl/Graphics.h"
#include "vcl/Set.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = Set<TMsgDlgBtn>;

using TModalResult = std::int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

// The application's title, which the boxes without a caption of their own show: the application
// object hands it down when it is set (Application.SetTitle); until then, the program file's name
// without its extension.
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The platform's caption for a dialog type: "Warning", "Error", "Information", "Confirm";
// mtCustom has the application's title.
std::string DialogCaption(TMsgDlgType type);
// "Yes", "No", "OK", "Cancel", ...
std::string ButtonCaption(TMsgDlgBtn button);
// The modal result a button gives.
TModalResult ButtonResult(TMsgDlgBtn button);

// Shows a modal message dialog with the type's caption and icon; returns the answer (mrYes, ...).
// Closing it without a button gives mrCancel.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, std::int32_t help_context);
// An OK box without an icon, captioned with the application's title.
void ShowMessage(const std::string& text);

enum class DialogKind { MessageDlg, ShowMessage, MessageBox, Exception, FontDialog, RunInput };

struct MessageRequest {
    DialogKind kind = DialogKind::MessageDlg;
    std::string caption;
    std::string text;
    TMsgDlgType type = mtCustom;  // the icon; mtCustom has none
    TMsgDlgButtons buttons{mbOK};
    std::int32_t help_context = 0;
};

struct FontRequest {
    std::int32_t min_size = 0;  // in points; 0 means no limit
    std::int32_t max_size = 0;
};

// The dialog that asks what to give a program before it runs: text for its standard input, its
// arguments as one line, and whether to keep that text in a file beside it.
struct RunInputRequest {
    std::string caption;    // names the program
    std::string save_name;  // the file the check box offers to save the text as
    // Filled in when the dialog opens; what was entered when it is confirmed.
    std::string input;
    std::string arguments;
    bool save = false;
};

// Shows the dialog through the presenter; true when the user chose Run.
bool RunInputDialog(RunInputRequest& request);

class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    // Returns the result of the button pressed, or mrCancel when the dialog was closed otherwise.
    virtual TModalResult ShowMessageDialog(const MessageRequest& request) = 0;
    // Opens on `font`; true when confirmed, and then `font` holds the choice (colour and
    // charset kept). On cancel `font` is untouched.
    virtual bool ChooseFont(TFont& font, const FontRequest& request) = 0;
    // Opens on `request`'s text; true when confirmed with Run, and then `request` holds what was
    // entered. On cancel `request` is untouched.
    virtual bool AskRunInput(RunInputRequest& request) = 0;
};

// The presenter in use: the one installed, else the Qt presenter when a QApplication exists, else
// the console presenter.
DialogPresenter& Presenter();

// Installs a presenter for its lifetime and restores the previous one (tests).
class PresenterScope {
public:
    explicit PresenterScope(DialogPresenter& presenter);
    ~PresenterScope();
    PresenterScope(const PresenterScope&) = delete;
    PresenterScope& operator=(const PresenterScope&) = delete;

private:
    DialogPresenter* previous_;
};

// Real QMessageBox and QFontDialog.
class QtPresenter : public DialogPresenter {
public:
    TModalResult ShowMessageDialog(const MessageRequest& request) override;
    bool ChooseFont(TFont& font, const FontRequest& request) override;
    bool AskRunInput(RunInputRequest& request) override;
};

// Writes "caption: text" to standard error; answers No when offered, else Cancel when offered,
// else the only button; cancels the font dialog and the input dialog.
class ConsolePresenter : public DialogPresenter {
public:
    TModalResult ShowMessageDialog(const MessageRequest& request) override;
    bool ChooseFont(TFont& font, const FontRequest& request) override;
    bool AskRunInput(RunInputRequest& request) override;
};

// Records every dialog and answers from a script.
class ScriptedPresenter : public DialogPresenter {
public:
    struct Shown {
        DialogKind kind;
        std::string caption;
        std::string text;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        std::int32_t help_context;
        TModalResult answer;
        // Font dialogs: the font it opened with and the size limits.
        std::string font_name;
        std::int32_t font_height = 0;
        FontRequest font_request;
        // Input dialogs: what it opened with.
        RunInputRequest run_input = {};
    };

    // Answers for the next message dialogs, in order; when none is queued, DefaultAnswer.
    void Answer(TModalResult result) { answers_.push_back(result); }
    void SetDefaultAnswer(TModalResult result) { default_answer_ = result; }
    TModalResult DefaultAnswer() const { return default_answer_; }
    // The next font dialog is confirmed with `font`'s name, height, style and pitch.
    void AnswerFont(const TFont& font);
    // The next font dialog is cancelled (also what happens when nothing is queued).
    void CancelFont();
    // The next input dialog is confirmed with these entries (caption and save_name are ignored).
    void AnswerRunInput(const RunInputRequest& entered);
    // The next input dialog is cancelled (also what happens when nothing is queued).
    void CancelRunInput();

    const std::vector<Shown>& Dialogs() const { return shown_; }
    // The last dialog shown; raises std::logic_error when none was.
    const Shown& Last() const;
    void Clear() { shown_.clear(); }

    TModalResult ShowMessageDialog(const MessageRequest& request) override;
    bool ChooseFont(TFont& font, const FontRequest& request) override;
    bool AskRunInput(RunInputRequest& request) override;

private:
    std::vector<Shown> shown_;
    std::deque<TModalResult> answers_;
    TModalResult default_answer_ = mrCancel;
    std::deque<std::shared_ptr<TFont>> font_answers_;               // nullptr: cancel
    std::deque<std::optional<RunInputRequest>> run_input_answers_;  // nullopt: cancel
};

}  // namespace vcl
