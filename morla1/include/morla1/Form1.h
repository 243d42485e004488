// The browser's one window, TForm1, and the free routines and state of its unit.
#pragma once
#include "rtl/Object.h"
#include "rtl/RunHelper.h"
#include "vcl/Actions.h"
#include "vcl/Button.h"
#include "vcl/CheckBox.h"
#include "vcl/ComboBox.h"
#include "vcl/FolderWatch.h"
#include "vcl/FontDialog.h"
#include "vcl/Forms.h"
#include "vcl/Label.h"
#include "vcl/Memo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rtl {
class TStringList;
}

class TForm1 : public vcl::TForm {
public:
    explicit TForm1(vcl::TComponent* owner);

    vcl::TLabel* Label2;
    vcl::TLabel* Label1;
    vcl::TComboBox* ComboBox1;
    vcl::TButton* Button_Src;
    vcl::TButton* Font_button;
    vcl::TCheckBox* CheckBox_directory;
    vcl::TMemo* Memo1;
    vcl::TLabel* Label_Excuse;
    vcl::TFontDialog* FontDialog;
    // Ctrl+I, and the memo's and the selector's context menus: the selected example run with
    // standard input and arguments entered in a dialog.
    vcl::TAction* Action_RunWithInput;
    // F5, and the selector's context menu: the list read again.
    vcl::TAction* Action_Refresh;
    // Follows the listed folder's programs, so that new ones appear by themselves.
    vcl::TFolderWatch* ExampleWatch;

    // Event handlers.
    void FormCreate(rtl::TObject* Sender);
    void ComboBox1Change(rtl::TObject* Sender);
    void Button_SrcClick(rtl::TObject* Sender);
    void Font_buttonClick(rtl::TObject* Sender);
    void CheckBox_directoryClick(rtl::TObject* Sender);
    void Action_RunWithInputUpdate(rtl::TObject* Sender);
    void Action_RunWithInputExecute(rtl::TObject* Sender);
    void Action_RefreshExecute(rtl::TObject* Sender);
    void ExampleWatchChange(rtl::TObject* Sender);

    // Enters the program's or the start-up directory, as CheckBox_directory says.
    void EnterDirectory();
    // Lists the current directory's example programs in ComboBox1 and selects the first.
    void FillExampleList();
    // Reads the list again, keeping the selected name when it is still there; runs nothing and
    // leaves the memo and the label alone. With `whole_programs_only`, a name not listed yet is
    // taken only once its file is complete and may be run.
    void RefreshExampleList(bool whole_programs_only);

    // Called by run_example right before the example starts and right after it has ended (or
    // been stopped); the window keeps handling events and timers in between.
    void RunStarted(const std::string& program);
    void RunEnded();
};

// The window; the free routines below reach the controls through it.
extern TForm1* Form1;

// ---- The window unit's state (all of it lives in unit_state.cpp) ----

// The directory current when the window was created, and the one holding the program file
// (ending in the separator). Set by FormCreate.
extern std::string start_directory;
extern std::string program_directory;
// The memo line the built-in example writes next.
extern std::int32_t line_cursor;
// Set while CheckBox_directoryClick is at work, so that its own tick change is ignored.
extern bool in_directory_click;

// How the last run from the window ended.
enum class RunEnd {
    none,           // nothing has run yet
    shown,          // the run wrote the capture file, which the memo shows
    stopped,        // the user stopped it (Esc): the memo shows what the capture file held then,
                    // or "Couldn't find Std~" when the run had not made it yet
    no_capture,     // the run did not write the capture file: "Couldn't find Std~"
    window_closed,  // the window was closed during the run; nothing is shown any more
};
struct RunOutcome {
    RunEnd end = RunEnd::none;
    // How the example itself ended, as the run helper reported it (unknown when it could not).
    rtl::ExampleStatus example;
    // The output limit stopped the run (the end is then `stopped`, or `no_capture`).
    bool output_limited = false;
    // The filter did not copy everything: the capture file lacks some of the output.
    bool output_incomplete = false;
};
// What the status label adds after "output of NAME" for this outcome: "" for a clean run, else
// " (stopped)", " (exit code 3)", " (crashed: SIGSEGV, bad memory access)", ...
std::string outcome_suffix(const RunOutcome& outcome, std::uint64_t output_limit);
// The outcome of the last run_example.
const RunOutcome& last_run();
void set_last_run(const RunOutcome& outcome);

// What the input dialog last ran each example with, while the browser runs; nullptr when it has
// not run that example (of the current directory) yet.
struct EnteredInput {
    std::string input;
    std::string arguments;
};
const EnteredInput* entered_input(const std::string& program);
void remember_input(const std::string& program, const EnteredInput& entered);

// Puts every variable above back as it is at program start (the window is not touched).
void reset_unit_state();

// ---- Names for the selector's and the source button's states ----

// The selector's first two positions always show the built-in example instead of running a
// program; FillExampleList replaces the design-time items there with the first two programs, so
// the bundled examples begin with two names of the built-in example's own that sort first.
constexpr std::int32_t builtin_example_positions = 2;
bool shows_builtin_example(std::int32_t position);
// The source button's caption is its state.
extern const char* const source_caption;   // a click shows the source
extern const char* const execute_caption;  // a click runs the example again
bool source_button_shows_source();
// The name at the selector's selected position; empty when nothing is selected.
std::string selected_name();

// ---- Free routines of the unit ----

// The current directory's example programs as the selector lists them: ordinary files named
// *.exe, neither hidden nor of the browser's own family, sorted without regard to case.
void example_names(rtl::TStringList& names);

// 0 on success, -1 on failure; a path beginning "X:" changes the drive first.
std::int32_t change_directory(const char* path);
// What a run gives the example besides its name.
struct RunInput {
    // Each one literal word after the example's own.
    std::vector<std::string> arguments;
    // Its standard input; without one, NAME.in beside it when that is a regular file (never a
    // link), else end-of-input.
    std::optional<std::string> text;
};
// The capture file, in the current directory: created or emptied by the interpreter's redirection
// on every run, never by the browser.
extern const char* const output_file;
// The command line of a run of `program` of the current directory with `arguments`: the
// example's word, behind the run helper of `program_folder` when there is one there, each
// argument one literal word, piped through the filter into the capture file.
std::string example_command(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& program_folder);
// Runs the example through the filter into the capture file and shows it; false when this run did
// not write the capture file (an older one is not its output). last_run() says how it ended.
bool run_example(const std::string& program, const RunInput& input = {});
// A run as a pick of a listed example makes it: the box when the run wrote no capture file.
void run_picked(const std::string& program, const RunInput& input);
void set_excuse(const std::string& text);
// The file beside an example that a run gives it as standard input: NAME.in.
std::string input_file_name(const std::string& program);
// True when a file or directory of that name exists.
bool file_present(const char* name);
// The built-in accumulator example: a memo of 200 empty lines, then the example written into it.
void prepare_memo();
std::int32_t accumulator_example();
