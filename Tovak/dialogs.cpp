// Messages, dialogs and small helpers for the library's GUI programs.
#include "Tovak/Tovak.h"

#include "vcl/Application.h"
#include "vcl/Dialogs.h"
#include "vcl/Edit.h"
#include "vcl/Forms.h"
#include "vcl/Image.h"
#include "vcl/ListBox.h"
#include "win32/windows.h"

#include <cstdint>
#include <memory>

namespace Tovak {

void quickbeep() {
    // Sixteen one bits: the simple beep, not the 32-bit all-ones value.
    win32::MessageBeep(0xFFFF);
}

// The hourglass covers only the help call; dcursor runs before the result is returned, whatever
// HelpCommand gave.
bool contexthelp(std::int32_t context) {
    hglass();
    const bool done = vcl::Application.HelpCommand(vcl::HELP_CONTEXT, context);
    dcursor();
    return done;
}

bool helpoid(const char* keyword) {
    hglass();
    // The keyword's address is passed as the command's integer data, so it must stay valid and
    // zero-terminated for the whole call.
    const bool done = vcl::Application.HelpCommand(vcl::HELP_PARTIALKEY, reinterpret_cast<std::intptr_t>(keyword));
    dcursor();
    return done;
}

void hglass() { vcl::Screen.SetCursor(vcl::crHourGlass); }

void dcursor() { vcl::Screen.SetCursor(vcl::crDefault); }

// Walks the form's components in their order and stops at the first windowed control under the
// mouse, so an earlier overlapping control hides a later one.
bool findhelp(vcl::TForm* form) {
    if (!form) return false;
    win32::POINT mouse;
    win32::GetCursorPos(&mouse);
    // GetCursorPos gives screen coordinates; they become the form's client coordinates before the
    // bounds are compared.
    const vcl::TPoint at = form->ScreenToClient({mouse.x, mouse.y});
    for (std::int32_t i = 0; i < form->ComponentCount(); ++i) {
        const auto* control = dynamic_cast<const vcl::TWinControl*>(form->Components(i));
        if (!control) continue;  // labels and other non-windowed controls never match
        // The control's own values, relative to its parent, compared strictly.
        const std::int64_t left = control->Left(), top = control->Top();
        // Strict on all four sides: with Left 10 and Width 20, X from 11 to 29 is inside, while 10
        // and 30 are not.
        const bool inside =
            left < at.X && at.X < left + control->Width() && top < at.Y && at.Y < top + control->Height();
        if (!inside) continue;
        if (control->HelpContext() == 0) return false;  // the first hit decides
        contexthelp(control->HelpContext());
        return true;
    }
    return false;
}

std::int32_t pixelbits() {
    // A memory DC made compatible with the screen (argument 0) reports the screen's depth; it is
    // deleted before the value is returned.
    const win32::HDC dc = win32::CreateCompatibleDC(0);
    const int bits = win32::GetDeviceCaps(dc, win32::BITSPIXEL);
    win32::DeleteDC(dc);
    return bits;
}

bool usure(const std::string& question) {
    return vcl::MessageDlg(question, vcl::mtConfirmation, {vcl::mbYes, vcl::mbNo}, 0) == vcl::mrYes;
}

void errorf(const std::string& format, const rtl::FormatArgs& args) {
    vcl::MessageDlg(safe_format(format, args), vcl::mtError, {vcl::mbOK}, 0);
}

void infof(const std::string& format, const rtl::FormatArgs& args) {
    vcl::MessageDlg(safe_format(format, args), vcl::mtInformation, {vcl::mbOK}, 0);
}

bool usuref(const std::string& format, const rtl::FormatArgs& args) { return usure(safe_format(format, args)); }

void editselect(vcl::TEdit* edit) {
    if (!edit) return;
    // The start goes first, because the length counts from it.
    edit->SetSelStart(0);
    edit->SetSelLength(static_cast<std::int32_t>(edit->Text().size()));
}

std::int32_t firstselected(vcl::TListBox* box) {
    if (!box) return 0;
    const std::int32_t count = box->Items().Count();
    // Selected is tested item by item, so multi-select boxes work too; no selection returns 0, the
    // same as item 0 selected.
    for (std::int32_t i = 0; i < count; ++i)
        if (box->Selected(i)) return i;
    return 0;  // none selected: the same as the first
}

void fontsize(const std::string& text, vcl::TFont* font, std::int32_t& width, std::int32_t& height) {
    // The image exists only to lend its canvas for measuring; unique_ptr frees it on return or
    // exception.
    const auto image = std::make_unique<vcl::TImage>(nullptr);
    // Without a font the canvas keeps its own default font.
    if (font) image->Canvas().Font().Assign(*font);
    width = image->Canvas().TextWidth(text);
    height = image->Canvas().TextHeight(text);
}

void notimpl() { errorf("Sorry; feature not implemented"); }

}  // namespace Tovak
