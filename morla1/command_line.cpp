// The command line: --list, --help, --version and the refusals, answered without a display
// (--run is command_run.cpp's).
#include "morla1/CommandLine.h"

#include "morla1/Form1.h"
#include "rtl/FileName.h"
#include "rtl/Program.h"
#include "rtl/StringList.h"

#include <cstdlib>

// Printed on standard output by --help, and on standard error after a refused option.
const char* const usage_text =
    "Usage: Tamarel [OPTION]\n"
    "       Tamarel --run NAME [ARG...]\n"
    "Browses the example programs (*.exe) beside its own program file: runs the one picked\n"
    "through nulstrip into the capture file Std~ and shows it. With no option it opens its\n"
    "window, which needs a graphical display.\n"
    "\n"
    "  --list               print the names the window would list, one per line\n"
    "  --run NAME [ARG...]  run the listed example NAME with the ARGs as a pick runs it, with\n"
    "                       this terminal's standard input; Std~'s bytes go to standard output\n"
    "                       as they are written, the run's error stream to standard error\n"
    "  --help               print this text\n"
    "  --version            print the version\n"
    "\n"
    "Arguments that do not begin with '-' are ignored.\n"
    "\n"
    "Exit status: 0 for the window, --list, --help and --version; 1 without a display;\n"
    "2 for an unknown option, or a NAME that --list does not print. --run exits with the\n"
    "example's exit status (128+N when signal N ended it), or 125 when the run wrote no Std~,\n"
    "124 when the output limit stopped it, 123 when the filter failed.\n";

namespace {

// True only for a variable that exists and is not empty, so DISPLAY= counts as unset.
bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The names the window lists at start-up: those of the program folder, entered as start-up
// enters it (a folder that cannot be entered leaves the current one).
int list_examples(std::FILE* out, std::FILE* err) {
    // The names are taken from the folder that holds the program file, whatever the current
    // directory was; the result of the change is not checked.
    change_directory(rtl::ExtractFilePath(rtl::ProgramFileName()).c_str());
    rtl::TStringList names;
    example_names(names);
    for (std::int32_t i = 0; i < names.Count(); ++i) {
        const std::string& name = names.Strings(i);
        std::fwrite(name.data(), 1, name.size(), out);
        std::fputc('\n', out);
    }
    // The flush and the error flag catch a failure of any earlier write, such as a closed pipe,
    // that the unchecked fwrite and fputc calls would leave unreported.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs("Tamarel: error writing standard output\n", err);
        return 1;
    }
    return 0;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, bool display_available) {
    CommandLine line;
    bool help = false, version = false, list = false, run = false;
    // Options are gathered as flags and decided after the loop; only a refusal or --run ends the
    // scan early.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Empty and dash-less arguments are skipped. A lone "-" begins with a dash, so it reaches
        // the refusal below.
        if (arg.empty() || arg[0] != '-') continue;
        // Everything after "--" is ignored, --run included.
        if (arg == "--") break;
        if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--run") {
            // When --run is the last argument it has no NAME. It is refused with bad_option
            // "--run", and AnswerCommandLine gives that case its own message.
            if (i + 1 == args.size()) {
                line.action = CommandAction::bad_option;
                line.bad_option = arg;
                return line;
            }
            run = true;
            line.run_name = args[i + 1];
            // Everything after NAME goes to the example untouched, dashes included, so "--run x
            // --help" runs x with the argument --help.
            line.run_arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 2, args.end());
            break;
        } else {
            line.action = CommandAction::bad_option;
            line.bad_option = arg;
            return line;
        }
    }
    // A fixed priority applies whatever the order given: "--list --help" answers help, and an
    // option found before --run outranks it, so "--version --run x" prints the version.
    line.action = help                ? CommandAction::help
                  : version           ? CommandAction::version
                  : list              ? CommandAction::list
                  : run               ? CommandAction::run
                  : display_available ? CommandAction::window
                                      : CommandAction::no_display;
    // Only a run keeps NAME and its arguments; "--help --run x" yields help with an empty
    // run_name.
    if (line.action != CommandAction::run) {
        line.run_name.clear();
        line.run_arguments.clear();
    }
    return line;
}

// QT_QPA_PLATFORM counts as well, so setting a platform by hand is enough to make the window.
bool DisplayAvailable() { return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"); }

int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.action) {
    case CommandAction::list: return list_examples(out, err);
    // The status comes only from the flush: 0 when the buffered text reached the stream, else 1.
    case CommandAction::help: std::fputs(usage_text, out); return std::fflush(out) == 0 ? 0 : 1;
    case CommandAction::version: std::fputs("Tamarel " TAMAREL_VERSION "\n", out); return std::fflush(out) == 0 ? 0 : 1;
    case CommandAction::bad_option:
        // The refused option is named first. A bare --run gets the NAME hint, and anything else
        // gets "unknown option".
        std::fprintf(err, "Tamarel: %s: %s\n", line.bad_option.c_str(),
                     line.bad_option == "--run" ? "needs the NAME of an example" : "unknown option");
        std::fputs(usage_text, err);
        return 2;
    case CommandAction::no_display:
        std::fputs("Tamarel: needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); see --help\n",
                   err);
        return 1;
    case CommandAction::window:
    // Window and run are answered elsewhere, run by RunListedExample; if passed here they fall
    // through to status 2.
    case CommandAction::run: break;
    }
    return 2;
}
