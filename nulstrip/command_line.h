#pragma once
// Reading nulstrip's command line: at most an input and an output name among lone switches.

namespace nulstrip {

// Windows lets '/' become the switch character; on POSIX every absolute path begins with '/',
// so there '-' stays the only switch character.
enum class SwitchConvention { posix, windows };

struct CommandLine {
    bool refused = false;          // a switch with letters or a third name: print usage, exit 7
    const char* input = nullptr;   // nullptr: standard input
    const char* output = nullptr;  // nullptr: standard output
};

// Examines argv[1..argc-1] left to right. The names returned point into argv.
CommandLine read_command_line(int argc, const char* const* argv, SwitchConvention convention);

}  // namespace nulstrip
