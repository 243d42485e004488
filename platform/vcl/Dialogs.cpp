/*
 * Sends message, font and run-input dialogs through one DialogPresenter chosen at each call. A
 * presenter installed by a PresenterScope wins; otherwise a Qt presenter is used when a
 * QApplication exists, and a console presenter writing to stderr when it does not. The free
 * functions fill request structs and return whatever the presenter answers. ScriptedPresenter
 * plays queued answers back first in, first out and records each request as a Shown entry for
 * later inspection. The caption and button-to-result tables are shared by all presenters.
 */
#include "vcl/Dialogs.h"

#include "rtl/Program.h"
#include "vcl/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace vcl {

namespace {

// The presenter of the innermost live PresenterScope, or null when none is active.
DialogPresenter* installed = nullptr;

// The fixed order in which buttons are added to a Qt box and searched by the console presenter.
constexpr TMsgDlgBtn all_buttons[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                      mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};

bool have_widgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// A function-local static exists before its first use whatever the static initialisation order; an
// empty optional means no title was ever set.
std::optional<std::string>& title_set() {
    static std::optional<std::string> title;
    return title;
}

}  // namespace

std::string ApplicationTitle() {
    // A set title wins even when it is empty; otherwise the program file's stem is used, so
    // "/opt/app/tool.exe" gives "tool".
    if (title_set()) return *title_set();
    return std::filesystem::path(rtl::ProgramFileName()).stem().string();
}

void SetApplicationTitle(const std::string& title) { title_set() = title; }

std::string DialogCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    case mtCustom: break;
    }
    // mtCustom falls back to the application title.
    return ApplicationTitle();
}

std::string ButtonCaption(TMsgDlgBtn button) {
    switch (button) {
    case mbYes: return "Yes";
    case mbNo: return "No";
    case mbOK: return "OK";
    case mbCancel: return "Cancel";
    case mbAbort: return "Abort";
    case mbRetry: return "Retry";
    case mbIgnore: return "Ignore";
    case mbAll: return "All";
    case mbNoToAll: return "No to All";
    case mbYesToAll: return "Yes to All";
    case mbHelp: return "Help";
    }
    // A value outside the enumeration gets an empty caption.
    return {};
}

TModalResult ButtonResult(TMsgDlgBtn button) {
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // Help maps to no modal result.
    case mbHelp: return mrNone;
    }
    return mrNone;
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, std::int32_t help_context) {
    MessageRequest request;
    request.kind = DialogKind::MessageDlg;
    request.caption = DialogCaption(type);
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.help_context = help_context;
    return Presenter().ShowMessageDialog(request);
}

void ShowMessage(const std::string& text) {
    MessageRequest request;
    request.kind = DialogKind::ShowMessage;
    request.caption = ApplicationTitle();
    request.text = text;
    request.type = mtCustom;
    request.buttons = {mbOK};
    Presenter().ShowMessageDialog(request);
}

bool RunInputDialog(RunInputRequest& request) { return Presenter().AskRunInput(request); }

// The fallbacks are statics created on first use; have_widgets is checked on every call, so the
// choice follows whether a QApplication exists at that moment.
DialogPresenter& Presenter() {
    if (installed) return *installed;
    static QtPresenter qt;
    static ConsolePresenter console;
    if (have_widgets()) return qt;
    return console;
}

// Installs the presenter and saves the previous one; because the destructor restores the saved
// pointer, nested scopes must end in reverse order.
PresenterScope::PresenterScope(DialogPresenter& presenter) : previous_(std::exchange(installed, &presenter)) {}

PresenterScope::~PresenterScope() { installed = previous_; }

// ---- Qt ----

namespace {

QMessageBox::StandardButton standard_button(TMsgDlgBtn button) {
    switch (button) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
    case mbAll: return QMessageBox::NoButton;  // no standard button: added as a plain one
    case mbNoToAll: return QMessageBox::NoToAll;
    case mbYesToAll: return QMessageBox::YesToAll;
    case mbHelp: return QMessageBox::Help;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon icon(TMsgDlgType type) {
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

TModalResult QtPresenter::ShowMessageDialog(const MessageRequest& request) {
    QMessageBox box(icon(request.type), ToQString(request.caption), ToQString(request.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Each created button is paired with its modal result so the clicked one can be looked up
    // after exec.
    std::vector<std::pair<QAbstractButton*, TModalResult>> results;
    for (TMsgDlgBtn b : all_buttons) {
        if (!request.buttons.Contains(b)) continue;
        // mbAll has no standard button, so it is added with its caption and AcceptRole.
        QAbstractButton* button = b == mbAll ? box.addButton(ToQString(ButtonCaption(b)), QMessageBox::AcceptRole)
                                             : box.addButton(standard_button(b));
        results.emplace_back(button, ButtonResult(b));
    }
    box.exec();
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button) return result;
    // Closing the box without clicking any listed button gives mrCancel.
    return mrCancel;
}

namespace {

// The font the system really shows for `requested`: a name it does not have (say "Courier New")
// resolves to another face, which is the one the dialog can offer. Sized in points, as the
// dialog lists sizes.
QFont shown_font(const QFont& requested) {
    const QFontInfo info(requested);
    QFont shown(info.family());
    shown.setStyleName(info.styleName());
    shown.setPointSizeF(info.pointSizeF());
    shown.setBold(info.bold());
    shown.setItalic(info.italic());
    shown.setUnderline(requested.underline());
    shown.setStrikeOut(requested.strikeOut());
    return shown;
}

// Compares only what the dialog lists; the style name is not compared.
bool same_choice(const QFont& a, const QFont& b) {
    return a.family() == b.family() && a.pointSizeF() == b.pointSizeF() && a.bold() == b.bold() &&
           a.italic() == b.italic() && a.underline() == b.underline() && a.strikeOut() == b.strikeOut();
}

}  // namespace

bool QtPresenter::ChooseFont(TFont& font, const FontRequest&) {
    bool ok = false;
    const QFont start = shown_font(font.ToQFont());
    const QFont chosen = QFontDialog::getFont(&ok, start, QApplication::activeWindow());
    // Confirmed unchanged: the font keeps its own description (its name, its height in pixels).
    if (ok && !same_choice(chosen, start)) font.SetQFont(chosen);
    // Confirming counts as success even when the font was left unchanged.
    return ok;
}

bool QtPresenter::AskRunInput(RunInputRequest& request) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ToQString(request.caption));
    // Every widget is a child of the stack-allocated dialog and goes with it when the method
    // returns.
    auto* layout = new QVBoxLayout(&dialog);
    auto* input_label =
        new QLabel(QStringLiteral("Standard &input (given to the program when it starts; nothing can be "
                                  "typed to it while it runs):"),
                   &dialog);
    input_label->setWordWrap(true);
    auto* input = new QPlainTextEdit(ToQString(request.input), &dialog);
    input->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab moves focus to the next field instead of inserting a tab character.
    input->setTabChangesFocus(true);
    // The buddy makes the label's & mnemonic focus the text field.
    input_label->setBuddy(input);
    auto* arguments_label = new QLabel(QStringLiteral("&Arguments:"), &dialog);
    auto* arguments = new QLineEdit(ToQString(request.arguments), &dialog);
    arguments->setToolTip(
        QStringLiteral("Words as a shell splits them with '...', \"...\" and backslashes; "
                       "$, `, ;, | and * stay as they are."));
    arguments_label->setBuddy(arguments);
    auto* save = new QCheckBox(QStringLiteral("&save as %1").arg(ToQString(request.save_name)), &dialog);
    save->setChecked(request.save);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* run = buttons->addButton(QStringLiteral("&Run"), QDialogButtonBox::AcceptRole);
    run->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(input_label);
    layout->addWidget(input, 1);
    layout->addWidget(arguments_label);
    layout->addWidget(arguments);
    layout->addWidget(save);
    layout->addWidget(buttons);
    dialog.resize(520, 380);
    input->setFocus();
    // On cancel the request is left untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    request.input = FromQString(input->toPlainText());
    request.arguments = FromQString(arguments->text());
    request.save = save->isChecked();
    return true;
}

// ---- Console ----

TModalResult ConsolePresenter::ShowMessageDialog(const MessageRequest& request) {
    // Writes "caption: text" to stderr with no way to answer.
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    // No is preferred, then Cancel, then the first offered button in all_buttons order. {mbYes,
    // mbNo} gives mrNo; {mbOK} alone gives mrOk.
    if (request.buttons.Contains(mbNo)) return mrNo;
    if (request.buttons.Contains(mbCancel)) return mrCancel;
    for (TMsgDlgBtn b : all_buttons)
        if (request.buttons.Contains(b)) return ButtonResult(b);
    return mrCancel;
}

// No font is chosen, so the font stays as it was.
bool ConsolePresenter::ChooseFont(TFont&, const FontRequest&) { return false; }

bool ConsolePresenter::AskRunInput(RunInputRequest& request) {
    std::fprintf(stderr, "%s: needs a window\n", request.caption.c_str());
    return false;
}

// ---- Scripted ----

void ScriptedPresenter::AnswerFont(const TFont& font) {
    // A new TFont copied through Assign, so later changes to the caller's font do not alter the
    // queued answer.
    auto copy = std::make_shared<TFont>();
    copy->Assign(font);
    font_answers_.push_back(std::move(copy));
}

// A null entry stands for a cancelled font dialog.
void ScriptedPresenter::CancelFont() { font_answers_.push_back(nullptr); }

void ScriptedPresenter::AnswerRunInput(const RunInputRequest& entered) { run_input_answers_.emplace_back(entered); }

void ScriptedPresenter::CancelRunInput() { run_input_answers_.emplace_back(std::nullopt); }

const ScriptedPresenter::Shown& ScriptedPresenter::Last() const {
    // Throws std::logic_error when nothing has been recorded yet.
    if (shown_.empty()) throw std::logic_error("no dialog was shown");
    return shown_.back();
}

TModalResult ScriptedPresenter::ShowMessageDialog(const MessageRequest& request) {
    // Queued answers are used in order; once they run out, default_answer_ answers every further
    // dialog.
    TModalResult answer = default_answer_;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // The font name, height and request fields stay empty for message dialogs.
    Shown shown{request.kind,
                request.caption,
                request.text,
                request.type,
                request.buttons,
                request.help_context,
                answer,
                {},
                0,
                {}};
    shown_.push_back(std::move(shown));
    return answer;
}

bool ScriptedPresenter::ChooseFont(TFont& font, const FontRequest& request) {
    // An empty queue means the dialog counts as cancelled.
    std::shared_ptr<TFont> answer;
    if (!font_answers_.empty()) {
        answer = font_answers_.front();
        font_answers_.pop_front();
    }
    // Records the font's name and height before the answer replaces them.
    Shown shown{
        DialogKind::FontDialog, "Font", {}, mtCustom, {mbOK, mbCancel}, 0, answer ? mrOk : mrCancel, font.Name(),
        font.Height(),          request};
    shown_.push_back(std::move(shown));
    if (!answer) return false;
    // As the real dialog: the face, size, style and pitch are chosen; colour and charset stay.
    const TColor color = font.Color();
    const TFontCharset charset = font.Charset();
    font.Assign(*answer);
    font.SetColor(color);
    font.SetCharset(charset);
    return true;
}

bool ScriptedPresenter::AskRunInput(RunInputRequest& request) {
    // Without a queued answer the dialog counts as cancelled.
    std::optional<RunInputRequest> answer;
    if (!run_input_answers_.empty()) {
        answer = run_input_answers_.front();
        run_input_answers_.pop_front();
    }
    // The input text is recorded in the text slot.
    Shown shown{DialogKind::RunInput,
                request.caption,
                request.input,
                mtCustom,
                {mbOK, mbCancel},
                0,
                answer ? mrOk : mrCancel,
                {},
                0,
                {},
                request};
    shown_.push_back(std::move(shown));
    if (!answer) return false;
    // Only the user-editable fields are copied back; caption and save_name keep the caller's
    // values.
    request.input = answer->input;
    request.arguments = answer->arguments;
    request.save = answer->save;
    return true;
}

}  // namespace vcl
