// Top-level windows and the screen object.
#pragma once
#include "vcl/Controls.h"
#include "vcl/QtText.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vcl {

// A top-level window. Left, Top, Width and Height are its outer frame on the screen; the client
// area is the frame less the window system's borders (a nominal 4-pixel border and 19-pixel
// caption until the window system tells). Place the form before its anchored children: their
// distances to the right and bottom edges are taken from the client size when they are placed.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    std::int32_t ClientWidth() const override;
    std::int32_t ClientHeight() const override;
    void SetClientWidth(std::int32_t width);
    void SetClientHeight(std::int32_t height);

    void SetVisible(bool visible) override;
    // Closes the window; closing the main form ends Application.Run.
    void Close();

    TNotifyEvent OnCreate;
    TNotifyEvent OnClose;

    // Runs OnCreate inside the guard; TApplication::CreateForm calls it.
    void DoCreate();

private:
    class FrameWatcher;
    friend class FrameWatcher;
    void frame_changed();
    void closed();
    void focus_first_control();
    struct Margins {
        std::int32_t left = 4, top = 23, right = 4, bottom = 4;
    };
    Margins margins() const;

    std::unique_ptr<FrameWatcher> frame_watcher_;
    ShownText caption_;
    std::int32_t client_width_ = 0;
    std::int32_t client_height_ = 0;
    bool adjusting_ = false;
};

// Told when a form has closed, after its OnClose: the application object installs what ends its
// message loop when that form is its main form. Returns the handler it replaces.
using FormClosedHandler = void (*)(TForm& form);
FormClosedHandler SetFormClosedHandler(FormClosedHandler handler);

// The screen: its size and the mouse cursor shown over the whole application.
class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    // crDefault removes the application's cursor; any other shows it everywhere.
    void SetCursor(TCursor cursor);
    std::int32_t Width() const;
    std::int32_t Height() const;

private:
    TCursor cursor_ = crDefault;
    bool overriding_ = false;
};

extern TScreen Screen;

}  // namespace vcl
