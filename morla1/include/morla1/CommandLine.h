// The browser's command line: options that are answered without a display, before any window or
// application object is made.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

enum class CommandAction {
    window,      // no option: the browser's window
    list,        // --list
    run,         // --run NAME [ARG...]
    help,        // --help
    version,     // --version
    bad_option,  // an unknown option, or --run without NAME: the usage on standard error, status 2
    no_display,  // no option and nowhere to show a window: one line on standard error, status 1
};

struct CommandLine {
    CommandAction action = CommandAction::window;
    std::string bad_option;                  // the option refused
    std::string run_name;                    // --run's NAME
    std::vector<std::string> run_arguments;  // everything after NAME, for the example as it is
};

// Reads `args`, the arguments after the program's name. Arguments that do not begin with '-' are
// ignored, and so is everything after "--"; an unknown option (or a lone "-") is refused wherever
// it stands before --run, whose NAME and the arguments after it belong to the example. Of the
// options given, --help is answered first, then --version, then --list, then --run.
// `display_available` decides between the window and no_display when there is no option.
CommandLine ParseCommandLine(const std::vector<std::string>& args, bool display_available);

// True when the environment names somewhere to show a window: a non-empty DISPLAY,
// WAYLAND_DISPLAY or QT_QPA_PLATFORM (a platform chosen by hand, such as offscreen).
bool DisplayAvailable();

// Answers every action but window and run: writes to `out` and `err`, returns the exit status.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

// Answers --run: runs the example `line.run_name`, one of the names --list prints, as a pick runs
// it (the same command line, the same capture file in the program folder), but in our process
// group with our standard input, so that typed input and the terminal's Ctrl+C reach it. The
// capture file's bytes go to `out` as they are written, the run's error stream to `err`. Returns
// the example's exit status (128+N for a signal N, 126 or 127 when it could not be started), or:
//   2    the name is not listed
//   125  the run wrote no capture file
//   124  the output limit stopped it
//   123  the filter failed to copy everything
int RunListedExample(const CommandLine& line, std::FILE* out, std::FILE* err);

// What --help prints.
extern const char* const usage_text;
