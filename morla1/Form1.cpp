// The window's layout: every control with its place, size, look and handler.
#include "morla1/Form1.h"

#include "vcl/Graphics.h"

#include <string>

namespace {

const char* const window_caption = "wyx hack of morla1.*       https://en.cppreference.com/w/cpp/container";

// The number of newline characters added after the memo's first line of text when the window is
// built.
constexpr std::int32_t memo_start_blank_lines = 749;

// Every font set through here is bold; callers choose only the face, the height and the color, and
// a negative height is passed on as given.
void set_font(vcl::TFont& font, const char* name, std::int32_t height, vcl::TColor color) {
    font.SetName(name);
    font.SetHeight(height);
    font.SetStyle({vcl::fsBold});
    font.SetColor(color);
}

}  // namespace

// Each control is owned by the form and is placed in it through SetParent; the font dialog, the
// two actions and the folder watch get an owner but no parent, since they have no place in the
// window.
TForm1::TForm1(vcl::TComponent* owner) : vcl::TForm(owner) {
    using namespace vcl;
    // The form first: its anchored children measure their distances from its client area.
    SetBounds(213, 173, 640, 419);
    SetCaption(window_caption);
    SetColor(clBtnFace);
    Font().SetName("Default");
    Font().SetHeight(-11);

    Label2 = new TLabel(this);
    Label2->SetParent(this);
    set_font(Label2->Font(), "Times New Roman", -15, clYellow);
    Label2->SetColor(clActiveCaption);
    Label2->SetAlignment(taCenter);
    Label2->SetCaption("Standard Template Library Examples");
    Label2->SetBounds(0, 0, 632, 17);
    // Top alignment is set after the bounds, so the label sits on the top edge and spans the
    // client width.
    Label2->SetAlign(alTop);

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    set_font(Label1->Font(), "Times New Roman", -16, clBlack);
    Label1->SetColor(clMenu);
    Label1->SetCaption("Select Test to Run:");
    Label1->SetBounds(229, 20, 129, 19);
    // Anchored only at the top and the right: when the window widens, the label and the selector
    // move with its right edge instead of growing.
    Label1->SetAnchors({akTop, akRight});

    ComboBox1 = new TComboBox(this);
    ComboBox1->SetParent(this);
    set_font(ComboBox1->Font(), "Times New Roman", -12, clBlack);
    ComboBox1->SetColor(clMenu);
    ComboBox1->SetBounds(361, 20, 265, 23);
    ComboBox1->SetAnchors({akTop, akRight});
    ComboBox1->SetDropDownCount(20);
    ComboBox1->SetItemHeight(15);
    // Replaced by FillExampleList at start-up (see builtin_example_positions).
    ComboBox1->Items().Add("All Examples (not really --wyx)");
    ComboBox1->Items().Add("Accumulator");
    // The edit text shown before any pick; FillExampleList later selects position 0.
    ComboBox1->SetText("(none)");

    Button_Src = new TButton(this);
    Button_Src->SetParent(this);
    Button_Src->SetBounds(8, 20, 75, 25);
    Button_Src->SetCaption(source_caption);
    // Hidden at start. The caption doubles as the button's state, and source_caption means a click
    // shows the source.
    Button_Src->SetVisible(false);

    Font_button = new TButton(this);
    Font_button->SetParent(this);
    Font_button->SetBounds(92, 20, 75, 25);
    Font_button->SetCaption("memo font");

    CheckBox_directory = new TCheckBox(this);
    CheckBox_directory->SetParent(this);
    CheckBox_directory->SetBounds(8, 46, 613, 17);
    // Left, top and right anchors let the box stretch with the window's width while its height
    // stays fixed.
    CheckBox_directory->SetAnchors({akLeft, akTop, akRight});
    CheckBox_directory->SetCaption("program directory");
    CheckBox_directory->SetChecked(true);

    Memo1 = new TMemo(this);
    Memo1->SetParent(this);
    set_font(Memo1->Font(), "Courier New", -12, clBlack);
    Memo1->SetBounds(8, 64, 618, 305);
    // Anchored on all four sides, the memo takes up whatever the window gains in either direction.
    Memo1->SetAnchors({akLeft, akTop, akRight, akBottom});
    // Read-only, so text arrives only through code, such as the built-in example writing into
    // existing lines.
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssBoth);
    Memo1->SetText("Output Here\n" + std::string(memo_start_blank_lines, '\n'));

    Label_Excuse = new TLabel(this);
    Label_Excuse->SetParent(this);
    // With AutoSize off, the given 585-pixel width holds, so centred text stays centred under the
    // memo instead of the box fitting its text.
    Label_Excuse->SetAutoSize(false);
    Label_Excuse->SetAlignment(taCenter);
    Label_Excuse->SetCaption("");
    Label_Excuse->SetBounds(24, 376, 585, 13);
    // Bottom anchoring keeps the label just below the memo as the window grows.
    Label_Excuse->SetAnchors({akLeft, akRight, akBottom});

    FontDialog = new TFontDialog(this);
    FontDialog->SetMinFontSize(0);
    FontDialog->SetMaxFontSize(0);

    Action_RunWithInput = new TAction(this);
    Action_RunWithInput->SetCaption("Run with input...");
    Action_RunWithInput->SetShortCut("Ctrl+I");
    // One action serves both context menus, so its update and execute handlers are shared by the
    // memo and the selector.
    Action_RunWithInput->AddToContextMenu(*Memo1);
    Action_RunWithInput->AddToContextMenu(*ComboBox1);

    Action_Refresh = new TAction(this);
    Action_Refresh->SetCaption("Refresh list");
    Action_Refresh->SetShortCut("F5");
    Action_Refresh->AddToContextMenu(*ComboBox1);

    // The watch follows nothing yet. FillExampleList points it at the current directory's .exe
    // files, and its changes reach RefreshExampleList with whole programs only.
    ExampleWatch = new TFolderWatch(this);

    // The labels take no focus; the memo comes first in the tab order.
    Memo1->SetTabOrder(0);
    ComboBox1->SetTabOrder(1);
    Button_Src->SetTabOrder(2);
    Font_button->SetTabOrder(3);
    CheckBox_directory->SetTabOrder(4);

    // Handlers last: building the window fires none of them.
    OnCreate = [this](rtl::TObject* sender) { FormCreate(sender); };
    ComboBox1->OnChange = [this](rtl::TObject* sender) { ComboBox1Change(sender); };
    Button_Src->OnClick = [this](rtl::TObject* sender) { Button_SrcClick(sender); };
    Font_button->OnClick = [this](rtl::TObject* sender) { Font_buttonClick(sender); };
    CheckBox_directory->OnClick = [this](rtl::TObject* sender) { CheckBox_directoryClick(sender); };
    Action_RunWithInput->OnUpdate = [this](rtl::TObject* sender) { Action_RunWithInputUpdate(sender); };
    Action_RunWithInput->OnExecute = [this](rtl::TObject* sender) { Action_RunWithInputExecute(sender); };
    Action_Refresh->OnExecute = [this](rtl::TObject* sender) { Action_RefreshExecute(sender); };
    ExampleWatch->OnChange = [this](rtl::TObject* sender) { ExampleWatchChange(sender); };
}
