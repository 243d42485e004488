// The window unit's state, in one place, and the one reset that puts it back as at program start.
#include "morla1/Form1.h"

TForm1* Form1 = nullptr;

std::string start_directory;
std::string program_directory;
std::int32_t line_cursor = 0;
bool in_directory_click = false;

namespace {
RunOutcome last_run_outcome;
}  // namespace

const RunOutcome& last_run() { return last_run_outcome; }

void set_last_run(const RunOutcome& outcome) { last_run_outcome = outcome; }

void reset_unit_state() {
    start_directory.clear();
    program_directory.clear();
    line_cursor = 0;
    in_directory_click = false;
    last_run_outcome = {};
}
