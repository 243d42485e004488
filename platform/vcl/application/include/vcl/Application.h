// The application object: start, message loop, exceptions, message boxes, help. The top of the
// GUI layer: nothing below includes this; what the floors below need of it (where escaped
// exceptions go, the title, the end of the loop with the main form) it hands them on creation.
#pragma once
#include "vcl/Events.h"
#include "vcl/Forms.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

class QApplication;

namespace vcl {

// Message box flags and answers (Application.MessageBox).
constexpr std::int32_t MB_OK = 0x00;
constexpr std::int32_t MB_OKCANCEL = 0x01;
constexpr std::int32_t MB_ABORTRETRYIGNORE = 0x02;
constexpr std::int32_t MB_YESNOCANCEL = 0x03;
constexpr std::int32_t MB_YESNO = 0x04;
constexpr std::int32_t MB_RETRYCANCEL = 0x05;
constexpr std::int32_t MB_ICONERROR = 0x10;
constexpr std::int32_t MB_ICONQUESTION = 0x20;
constexpr std::int32_t MB_ICONWARNING = 0x30;
constexpr std::int32_t MB_ICONINFORMATION = 0x40;
constexpr std::int32_t IDOK = 1;
constexpr std::int32_t IDCANCEL = 2;
constexpr std::int32_t IDABORT = 3;
constexpr std::int32_t IDRETRY = 4;
constexpr std::int32_t IDIGNORE = 5;
constexpr std::int32_t IDYES = 6;
constexpr std::int32_t IDNO = 7;

// Help commands (HelpCommand).
constexpr std::int32_t HELP_CONTEXT = 1;
constexpr std::int32_t HELP_PARTIALKEY = 0x105;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Creates the QApplication when there is none yet and installs the screen hooks. Safe to call
    // again (tests that made their own QApplication call it too).
    void Initialize();
    void Initialize(int& argc, char** argv);

    // Creates a form owned by the application, stores it in `reference`, then runs its OnCreate.
    // The first form created is the main form.
    template <typename T>
    void CreateForm(T*& reference) {
        static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
        reference = new T(this);
        form_created(reference);
    }
    // nullptr once the main form has been freed.
    TForm* MainForm() const;

    // Shows the main form and runs the message loop until it closes or Terminate is called.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Default: the program file's name without its extension.
    std::string Title() const;
    // The application object's title is also the one its dialogs show.
    void SetTitle(std::string title);

    // The icon of every window: an image file or a Qt resource (SVG through Qt's SVG plugin).
    // False, and nothing changes, when it cannot be drawn.
    bool SetIcon(const std::string& file);
    // The desktop entry, by its ID without ".desktop", that the windows belong to.
    void SetDesktopEntry(const std::string& id);

    // Shows the exception's message in an error box (caption: Title).
    void ShowException(const std::exception& e);
    // A message box with MB_* flags; returns the ID* of the answer.
    std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags = MB_OK);

    // This host has no help system: false, unless OnHelp (tests) answers.
    bool HelpCommand(std::int32_t command, std::intptr_t data);
    std::function<bool(std::int32_t command, std::intptr_t data)> OnHelp;

    // Handles every event waiting and returns.
    void ProcessMessages();
    // Handles events as they come until one has arrived or `timeout_ms` passed; without a
    // QApplication it sleeps.
    void WaitForMessages(std::int32_t timeout_ms);

private:
    void form_created(TForm* form);
    void shutdown();
    static void before_qt_quits();

    std::unique_ptr<QApplication> own_qapp_;
    TForm* main_form_ = nullptr;
    bool terminated_ = false;
    std::string title_;
    bool has_title_ = false;
};

extern TApplication Application;

}  // namespace vcl
