#include "command_line.h"

namespace nulstrip {

CommandLine read_command_line(int argc, const char* const* argv, SwitchConvention convention) {
    CommandLine line;
    char switch_char = '-';
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The slash takes over before this argument is judged, and never hands back.
        if (convention == SwitchConvention::windows && arg[0] == '/') switch_char = '/';
        if (arg[0] == switch_char) {
            if (arg[1] == '\0') continue;  // a lone switch names nothing
            line.refused = true;
            return line;
        }
        if (!line.input) {
            line.input = arg;
        } else if (!line.output) {
            line.output = arg;
        } else {
            line.refused = true;
            return line;
        }
    }
    return line;
}

}  // namespace nulstrip
