#include "vcl/Application.h"

#include "rtl/Program.h"
#include "vcl/Dialogs.h"
#include "win32/windows.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace vcl {

TApplication Application;

namespace {

bool have_widgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The real screen for the Win32 calls; the plain defaults once Qt is gone.
void install_screen_hooks() {
    win32::ScreenHooks hooks;
    hooks.beep = [](win32::UINT) {
        if (have_widgets()) QApplication::beep();
    };
    hooks.cursor_pos = [] {
        win32::POINT p;
        if (have_widgets()) {
            const QPoint at = QCursor::pos();
            p.x = at.x();
            p.y = at.y();
        }
        return p;
    };
    hooks.bits_per_pixel = [] {
        const QScreen* screen = have_widgets() ? QGuiApplication::primaryScreen() : nullptr;
        return screen ? screen->depth() : 32;
    };
    win32::InstallScreenHooks(std::move(hooks));
}

std::string program_name() { return std::filesystem::path(rtl::ProgramFileName()).stem().string(); }

// The QApplication that post routines were registered with.
QCoreApplication* registered_with = nullptr;
// Set while the program's statics go: the Win32 layer's state may be gone already.
bool exiting = false;

}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
    SetExceptionHandler([](const std::exception& e) { Application.ShowException(e); });
    SetFormClosedHandler([](TForm& form) {
        if (Application.MainForm() == &form) Application.Terminate();
    });
}

namespace {
// What is still alive when the program's statics go. Qt's own statics may be gone already, so
// neither the forms nor the QApplication can be freed then; the process's end reclaims them.
std::vector<TComponent*>* forms_left_at_exit = nullptr;
QApplication* qapp_left_at_exit = nullptr;
}  // namespace

TApplication::~TApplication() {
    if (this != &Application) {
        shutdown();
        own_qapp_.reset();
        return;
    }
    exiting = true;
    if (QCoreApplication::instance()) {
        forms_left_at_exit = new std::vector<TComponent*>(ReleaseComponents());
        qapp_left_at_exit = own_qapp_.release();
        return;
    }
    shutdown();
}

void TApplication::Initialize() {
    static int argc = 1;
    static std::string name = program_name().empty() ? std::string("app") : program_name();
    static char* argv[] = {name.data(), nullptr};
    Initialize(argc, argv);
}

void TApplication::Initialize(int& argc, char** argv) {
    if (!QCoreApplication::instance()) own_qapp_ = std::make_unique<QApplication>(argc, argv);
    if (QCoreApplication::instance() != registered_with) {
        registered_with = QCoreApplication::instance();
        qAddPostRoutine(&TApplication::before_qt_quits);
    }
    // The application ends when its main form closes, as Run says, not when Qt counts windows:
    // Qt's own quit would also end every modal dialog shown after the loop.
    if (have_widgets()) QApplication::setQuitOnLastWindowClosed(false);
    install_screen_hooks();
}

void TApplication::before_qt_quits() {
    Application.shutdown();
    if (!exiting) win32::InstallScreenHooks({});
    registered_with = nullptr;
}

void TApplication::shutdown() {
    DestroyComponents();
    main_form_ = nullptr;
}

void TApplication::form_created(TForm* form) {
    if (!MainForm()) main_form_ = form;
    form->DoCreate();
}

TForm* TApplication::MainForm() const {
    for (std::int32_t i = 0; i < ComponentCount(); ++i)
        if (Components(i) == main_form_) return main_form_;
    return nullptr;
}

void TApplication::Run() {
    terminated_ = false;
    main_form_ = MainForm();
    if (main_form_) main_form_->Show();
    if (!terminated_ && QCoreApplication::instance()) QCoreApplication::exec();
    terminated_ = true;
}

void TApplication::Terminate() {
    terminated_ = true;
    if (QCoreApplication::instance()) QCoreApplication::quit();
}

std::string TApplication::Title() const { return has_title_ ? title_ : program_name(); }

void TApplication::SetTitle(std::string title) {
    title_ = std::move(title);
    has_title_ = true;
    if (this == &Application) SetApplicationTitle(title_);
}

bool TApplication::SetIcon(const std::string& file) {
    const QIcon icon(QString::fromStdString(file));
    // A file that is missing or not an image gives an icon without a picture.
    if (!have_widgets() || icon.pixmap(32, 32).isNull()) return false;
    QApplication::setWindowIcon(icon);
    return true;
}

void TApplication::SetDesktopEntry(const std::string& id) {
    QGuiApplication::setDesktopFileName(QString::fromStdString(id));
}

void TApplication::ShowException(const std::exception& e) {
    try {
        MessageRequest request;
        request.kind = DialogKind::Exception;
        request.caption = Title();
        request.text = e.what();
        request.type = mtError;
        request.buttons = {mbOK};
        Presenter().ShowMessageDialog(request);
    } catch (...) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

std::int32_t TApplication::MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) {
    MessageRequest request;
    request.kind = DialogKind::MessageBox;
    request.caption = caption;
    request.text = text;
    switch (flags & 0xF0) {
    case MB_ICONERROR: request.type = mtError; break;
    case MB_ICONQUESTION: request.type = mtConfirmation; break;
    case MB_ICONWARNING: request.type = mtWarning; break;
    case MB_ICONINFORMATION: request.type = mtInformation; break;
    default: request.type = mtCustom; break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL: request.buttons = {mbOK, mbCancel}; break;
    case MB_ABORTRETRYIGNORE: request.buttons = {mbAbort, mbRetry, mbIgnore}; break;
    case MB_YESNOCANCEL: request.buttons = {mbYes, mbNo, mbCancel}; break;
    case MB_YESNO: request.buttons = {mbYes, mbNo}; break;
    case MB_RETRYCANCEL: request.buttons = {mbRetry, mbCancel}; break;
    default: request.buttons = {mbOK}; break;
    }
    const TModalResult answer = Presenter().ShowMessageDialog(request);
    // A box whose only button is OK answers OK however it is closed.
    if (request.buttons == TMsgDlgButtons{mbOK}) return IDOK;
    return answer;  // the modal results are the box's answer codes
}

bool TApplication::HelpCommand(std::int32_t command, std::intptr_t data) {
    return OnHelp ? OnHelp(command, data) : false;
}

void TApplication::ProcessMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::WaitForMessages(std::int32_t timeout_ms) {
    if (timeout_ms <= 0) {
        ProcessMessages();
        return;
    }
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return;
    }
    // The timer's event ends the wait when nothing else comes first.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(timeout_ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace vcl
