// Picking an entry, running an example through the filter into the capture file, and showing that
// file.
#include "morla1/Form1.h"

#include "rtl/Command.h"
#include "rtl/FileStamp.h"
#include "rtl/Format.h"
#include "rtl/InputFile.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/LiveCommand.h"
#include "vcl/MemoFollower.h"

#include <string>

namespace {

// Created or emptied by the interpreter's redirection on every run; never by the browser.
const char* const output_file = "Std~";

}  // namespace

void TForm1::ComboBox1Change(rtl::TObject*) {
    Button_Src->Hide();
    Button_Src->SetCaption(source_caption);
    line_cursor = 0;
    if (shows_builtin_example(ComboBox1->ItemIndex())) {
        prepare_memo();
        accumulator_example();
        return;
    }
    run_picked(selected_name(), {});
}

void run_picked(const std::string& program, const RunInput& input) {
    // A run the user stopped, or one whose window went away, was no failure: no box.
    if (!run_example(program, input) && last_run().end == RunEnd::no_capture)
        vcl::ShowMessage("Sorry, not implemented yet");
}

bool run_example(const std::string& program, const RunInput& input) {
    set_excuse("");
    // The listed file itself, never an option of the interpreter or a namesake along PATH; each
    // argument one literal word.
    std::string command = rtl::LocalProgramWord(program);
    for (const std::string& argument : input.arguments) command += " " + rtl::QuoteForInterpreter(argument);
    command += std::string(" | nulstrip > ") + output_file;
    // A program that reads input gets it before it runs: nobody can type to it meanwhile.
    const rtl::UniqueFd standard_input =
        input.text ? rtl::DescriptorHolding(*input.text) : rtl::OpenRegularFile(input_file_name(program));
    const rtl::FileStamp before = rtl::StampFile(output_file);
    Form1->RunStarted(program);
    vcl::TLiveCommand run(Form1->Memo1->Widget());
    // The memo shows the output while it is written, once the file is this run's own.
    vcl::TMemoFollower follower(*Form1->Memo1, output_file,
                                [&] { return rtl::WrittenBetween(before, rtl::StampFile(output_file)); });
    follower.Start();
    // The program folder is searched last, so that its nulstrip is found from any folder.
    const vcl::LiveRunResult result = run.Run(command, program_directory, standard_input.Get());
    follower.Stop();
    Form1->RunEnded();
    RunOutcome outcome;
    if (result.window_closed) {
        // The window is going away, and nothing is shown any more.
        outcome.end = RunEnd::window_closed;
        set_last_run(outcome);
        return false;
    }
    // A capture file that this run did not create or empty is an older one: not this output.
    if (rtl::WrittenBetween(before, rtl::StampFile(output_file))) {
        outcome.end = result.stopped ? RunEnd::stopped : RunEnd::shown;
        set_last_run(outcome);
        follower.Finish();  // what a load of the file gives
        set_excuse(rtl::Format(result.stopped ? "output of %s (stopped)" : "output of %s", {program}));
        Form1->Button_Src->Show();
        return true;
    }
    outcome.end = result.stopped ? RunEnd::stopped : RunEnd::no_capture;
    set_last_run(outcome);
    Form1->Memo1->SetText(std::string("Couldn't find ") + output_file);
    return false;
}

void TForm1::RunStarted(const std::string& program) {
    set_excuse(rtl::Format("running %s, Esc stops it", {program}));
    vcl::Screen.SetCursor(vcl::crHourGlass);
}

void TForm1::RunEnded() {
    vcl::Screen.SetCursor(vcl::crDefault);
    set_excuse("");
}
