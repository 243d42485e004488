// Picking an entry, running an example through the filter into the capture file, and showing that
// file, with what the run wrote to its error stream and how it ended.
#include "morla1/Form1.h"

#include "rtl/Command.h"
#include "rtl/FileStamp.h"
#include "rtl/Format.h"
#include "rtl/InputFile.h"
#include "rtl/RunHelper.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/LiveCommand.h"
#include "vcl/MemoFollower.h"

#include <string>

namespace {

// The filter's exit status when it copied everything.
constexpr std::int32_t filter_succeeded = 0;

// "256 MiB", "1500 KiB", "1000 bytes": the limit as the user would have set it.
std::string limit_text(std::uint64_t limit) {
    constexpr std::uint64_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
    if (limit % gib == 0) return std::to_string(limit / gib) + " GiB";
    if (limit % mib == 0) return std::to_string(limit / mib) + " MiB";
    if (limit % kib == 0) return std::to_string(limit / kib) + " KiB";
    return std::to_string(limit) + " bytes";
}

}  // namespace

void TForm1::ComboBox1Change(rtl::TObject*) {
    Button_Src->Hide();
    Button_Src->SetCaption(source_caption);
    line_cursor = 0;
    if (shows_builtin_example(ComboBox1->ItemIndex())) {
        Memo1->ErrorStrip().Clear();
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

std::string outcome_suffix(const RunOutcome& outcome, std::uint64_t output_limit) {
    using Kind = rtl::ExampleStatus::Kind;
    if (outcome.output_limited) return " (stopped at " + limit_text(output_limit) + " of output)";
    if (outcome.end == RunEnd::stopped) return " (stopped)";
    if (outcome.example.kind == Kind::not_started) return " (not started)";
    if (outcome.output_incomplete) return " (output incomplete)";
    const bool clean =
        outcome.example.kind == Kind::unknown || (outcome.example.kind == Kind::exited && outcome.example.code == 0);
    return clean ? std::string() : " (" + rtl::DescribeExampleStatus(outcome.example) + ")";
}

// Created or emptied by the interpreter's redirection on every run; never by the browser.
const char* const output_file = "Std~";

std::string example_command(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& program_folder) {
    // The listed file itself, never an option of the interpreter or a namesake along PATH, each
    // argument one literal word; our run helper in front of it tells how it ended.
    std::string command = rtl::LocalProgramWord(program);
    for (const std::string& argument : arguments) command += " " + rtl::QuoteForInterpreter(argument);
    command += std::string(" | nulstrip > ") + output_file;
    const std::string helper = rtl::RunHelperWord(program_folder);
    if (!helper.empty()) command.insert(0, helper + " ");
    return command;
}

bool run_example(const std::string& program, const RunInput& input) {
    set_excuse("");
    vcl::TErrorStrip& errors = Form1->Memo1->ErrorStrip();
    errors.Clear();
    const std::string command = example_command(program, input.arguments, program_directory);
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
    vcl::LiveRunOptions options;
    // The program folder is searched last, so that its nulstrip is found from any folder.
    options.last_search_dir = program_directory;
    options.on_error_output = [&errors](std::string_view piece) { errors.Append(piece); };
    options.output_limit = rtl::OutputLimitFromEnvironment();
    options.output_file = output_file;
    options.standard_input = standard_input.Get();
    const vcl::LiveRunResult result = run.Run(command, options);
    follower.Stop();
    errors.Flush();
    Form1->RunEnded();

    // A run the output limit ended is stopped, as by Esc, whoever noticed the limit first.
    const bool stopped = result.stopped || result.output_limited;
    // A capture file that this run did not create or empty is an older one: not this output.
    const bool captured = !result.window_closed && rtl::WrittenBetween(before, rtl::StampFile(output_file));
    RunOutcome outcome;
    outcome.example = result.example;
    outcome.output_limited = result.output_limited;
    outcome.output_incomplete = captured && !stopped && result.status != filter_succeeded;
    if (result.window_closed)
        outcome.end = RunEnd::window_closed;
    else if (stopped)
        outcome.end = RunEnd::stopped;
    else
        outcome.end = captured ? RunEnd::shown : RunEnd::no_capture;
    set_last_run(outcome);
    // Closed during the run: the window is going away, and nothing is shown any more.
    if (result.window_closed) return false;
    if (captured) {
        follower.Finish();  // what a load of the file gives
        set_excuse(rtl::Format("output of %s", {program}) + outcome_suffix(outcome, options.output_limit));
        Form1->Button_Src->Show();
        return true;
    }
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
