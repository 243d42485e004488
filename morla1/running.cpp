// Running an example through the filter into the capture file, and showing that file.
#include "morla1/Form1.h"

#include "rtl/Command.h"
#include "rtl/Directory.h"
#include "rtl/FileStamp.h"
#include "rtl/Format.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/LiveCommand.h"

#include <string>

bool run_stopped = false;

namespace {

// Created or emptied by the interpreter's redirection on every run; never by the browser.
const char* const output_file = "Std~";

}  // namespace

void TForm1::ComboBox1Change(rtl::TObject*) {
    Button_Src->Hide();
    Button_Src->SetCaption("Source?");
    line_cursor = 0;
    const std::int32_t position = ComboBox1->ItemIndex();
    if (position == 0 || position == 1) {
        prepare_memo();
        accumulator_example();
        return;
    }
    const bool listed = position >= 0 && position < ComboBox1->Items().Count();
    const std::string program = listed ? ComboBox1->Items().Strings(position) : std::string();
    // A run the user stopped was no failure: it shows what it wrote, without a box.
    if (!run_example(program) && !run_stopped) vcl::ShowMessage("Sorry, not implemented yet");
}

bool run_example(const std::string& program) {
    set_excuse("");
    // The listed file itself, never an option of the interpreter or a namesake along PATH.
    const std::string command = rtl::LocalProgramWord(program) + " | nulstrip > " + output_file;
    const rtl::FileStamp before = rtl::StampFile(output_file);
    Form1->RunStarted(program, before);
    // The program folder is searched last, so that its nulstrip is found from any folder.
    vcl::TLiveCommand run(Form1->Memo1->Widget());
    const vcl::LiveRunResult result = run.Run(command, program_directory);
    run_stopped = result.stopped;
    Form1->RunEnded();
    // Closed during the run: the window is going away, and nothing is shown any more.
    if (result.window_closed) return false;
    // A capture file that this run did not create or empty is an older one: not this output.
    if (rtl::WrittenBetween(before, rtl::StampFile(output_file))) {
        Form1->Memo1->Lines().LoadFromFile(output_file);
        set_excuse(rtl::Format(run_stopped ? "output of %s (stopped)" : "output of %s", {program}));
        Form1->Button_Src->Show();
        return true;
    }
    Form1->Memo1->SetText(std::string("Couldn't find ") + output_file);
    return false;
}

void TForm1::RunStarted(const std::string& program, const rtl::FileStamp&) {
    set_excuse(rtl::Format("running %s, Esc stops it", {program}));
    vcl::Screen.SetCursor(vcl::crHourGlass);
}

void TForm1::RunEnded() {
    vcl::Screen.SetCursor(vcl::crDefault);
    set_excuse("");
}

void set_excuse(const std::string& text) { Form1->Label_Excuse->SetCaption(text); }

bool file_present(const char* name) { return rtl::FileAccessExists(name); }
