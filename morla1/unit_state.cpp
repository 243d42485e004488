// The window unit's state, in one place, and the one reset that puts it back as at program start.
#include "morla1/Form1.h"

#include "rtl/Directory.h"

#include <map>

TForm1* Form1 = nullptr;

std::string start_directory;
std::string program_directory;
std::int32_t line_cursor = 0;
bool in_directory_click = false;

namespace {
RunOutcome last_run_outcome;
// By the example's full name: a namesake in another folder is another example.
std::map<std::string, EnteredInput> entered_inputs;

std::string example_key(const std::string& program) { return rtl::GetCurrentDir() + "/" + program; }
}  // namespace

const RunOutcome& last_run() { return last_run_outcome; }

void set_last_run(const RunOutcome& outcome) { last_run_outcome = outcome; }

const EnteredInput* entered_input(const std::string& program) {
    const auto found = entered_inputs.find(example_key(program));
    return found == entered_inputs.end() ? nullptr : &found->second;
}

void remember_input(const std::string& program, const EnteredInput& entered) {
    entered_inputs[example_key(program)] = entered;
}

void reset_unit_state() {
    start_directory.clear();
    program_directory.clear();
    line_cursor = 0;
    in_directory_click = false;
    last_run_outcome = {};
    entered_inputs.clear();
}
