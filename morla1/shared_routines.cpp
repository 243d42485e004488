// What the window's features share: the status label, the selected name, the source button's
// state, the example's input file and the existence test.
#include "morla1/Form1.h"

#include "rtl/Directory.h"
#include "rtl/FileName.h"
#include "rtl/Text.h"

const char* const source_caption = "Source?";
const char* const execute_caption = "Execute?";

bool shows_builtin_example(std::int32_t position) { return position >= 0 && position < builtin_example_positions; }

bool source_button_shows_source() {
    // Tells the two captions apart by their first letter, as the button always has.
    return rtl::CharAt(Form1->Button_Src->Caption(), 1) == 'S';
}

std::string selected_name() {
    const std::int32_t position = Form1->ComboBox1->ItemIndex();
    const bool listed = position >= 0 && position < Form1->ComboBox1->Items().Count();
    return listed ? Form1->ComboBox1->Items().Strings(position) : std::string();
}

void set_excuse(const std::string& text) { Form1->Label_Excuse->SetCaption(text); }

std::string input_file_name(const std::string& program) { return rtl::ChangeFileExt(program, ".in"); }

bool file_present(const char* name) { return rtl::FileAccessExists(name); }
