// Running an example through the filter into the capture file, and showing that file.
#include "morla1/Form1.h"

#include "rtl/Command.h"
#include "rtl/Directory.h"
#include "rtl/Format.h"
#include "vcl/Dialogs.h"

#include <string>

namespace {

// Created or emptied by the interpreter's redirection on every run; never by the browser.
const char* const output_file = "Std~";

// A listed name comes from the directory, not from us: quote it unless the interpreter would take
// it literally anyway. Plain names stay bare, so they are still looked up the usual way.
std::string command_word(const std::string& name) {
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '.' ||
                           c == '_' || c == '-' || c == '+';
        if (!plain) return rtl::QuoteForInterpreter(name);
    }
    return name;
}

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
    if (!run_example(program)) vcl::ShowMessage("Sorry, not implemented yet");
}

bool run_example(const std::string& program) {
    set_excuse("");
    const std::string command = command_word(program) + " | nulstrip > " + output_file;
    // An interpreter that never started wrote nothing: a capture file there now is an old one.
    const bool started = rtl::RunCommand(command) != -1;
    if (started && file_present(output_file)) {
        Form1->Memo1->Lines().LoadFromFile(output_file);
        set_excuse(rtl::Format("output of %s", {program}));
        Form1->Button_Src->Show();
        return true;
    }
    Form1->Memo1->SetText(std::string("Couldn't find ") + output_file);
    return false;
}

void set_excuse(const std::string& text) { Form1->Label_Excuse->SetCaption(text); }

bool file_present(const char* name) { return rtl::FileAccessExists(name); }
