// Run with input...: the selected example run with standard input and arguments from a dialog.
#include "morla1/Form1.h"

#include "rtl/Format.h"
#include "rtl/InputFile.h"
#include "rtl/ShellWords.h"
#include "vcl/Dialogs.h"

#include <string>

void TForm1::Action_RunWithInputUpdate(rtl::TObject*) {
    // The built-in positions run no program.
    const std::int32_t position = ComboBox1->ItemIndex();
    Action_RunWithInput->SetEnabled(position >= 0 && !shows_builtin_example(position) && !selected_name().empty());
}

void TForm1::Action_RunWithInputExecute(rtl::TObject*) {
    const std::string program = selected_name();
    const std::string input_file = input_file_name(program);
    vcl::RunInputRequest request;
    request.caption = rtl::Format("Run %s with input", {program});
    request.save_name = input_file;
    if (const EnteredInput* last = entered_input(program)) {
        request.input = last->input;
        request.arguments = last->arguments;
    } else {
        request.input = rtl::ReadRegularFile(input_file).value_or("");
    }
    if (!vcl::RunInputDialog(request)) return;
    remember_input(program, {request.input, request.arguments});

    RunInput input;
    std::string error;
    if (!rtl::SplitShellWords(request.arguments, input.arguments, error)) {
        vcl::MessageDlg(rtl::Format("Arguments not run: %s", {error}), vcl::mtError, {vcl::mbOK}, 0);
        return;
    }
    // Never through a link: the file of that name is replaced whole.
    if (request.save && !rtl::ReplaceFile(input_file, request.input, error))
        vcl::MessageDlg(rtl::Format("Couldn't save %s: %s", {input_file, error}), vcl::mtError, {vcl::mbOK}, 0);
    input.text = request.input;
    Button_Src->Hide();
    Button_Src->SetCaption(source_caption);
    line_cursor = 0;
    run_picked(program, input);
}
