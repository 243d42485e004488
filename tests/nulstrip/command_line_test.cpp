/*
 * Checks nulstrip::read_command_line against a table of argument lists under both switch
 * conventions. Each row gives the arguments after the program name, whether the line must be
 * refused, and the input and output names expected otherwise. The loop puts "nulstrip" in front as
 * the program name, passes the row's convention directly so both conventions run on any host, and
 * compares the result. An absent name and an empty one are told apart, so {""} expects an empty
 * input name and not none.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using nulstrip::SwitchConvention;

// One row of the table; `input` and `output` are nullopt where no name may be collected, and both
// are ignored when `refused` is true.
struct ArgsCase {
    SwitchConvention convention;
    std::vector<const char*> args;  // after the program name
    bool refused;
    std::optional<std::string> input;
    std::optional<std::string> output;
};

// Labels a row for SCOPED_TRACE, since all rows share one test: a POSIX row with "a" and "b" gives
// "posix: [a] [b]".
std::string describe(const ArgsCase& c) {
    std::string s = c.convention == SwitchConvention::windows ? "windows:" : "posix:";
    for (const char* a : c.args) s += std::string(" [") + a + "]";
    return s;
}

constexpr SwitchConvention kWin = SwitchConvention::windows;
constexpr SwitchConvention kPosix = SwitchConvention::posix;

TEST(NulstripCommandLine, ReadsNamesAndSwitchesUnderBothConventions) {
    // Windows rows show the switch change: in {"/", "-x"} the lone "/" makes '/' the switch
    // character, so "-x" is then only a name, while "-x" before any "/" is refused.
    const std::vector<ArgsCase> cases = {
        // Rules shared by both conventions.
        {kPosix, {}, false, {}, {}},
        {kWin, {}, false, {}, {}},
        {kPosix, {"a", "b"}, false, "a", "b"},
        {kPosix, {"-", "a"}, false, "a", {}},
        {kWin, {"-", "a"}, false, "a", {}},
        {kPosix, {"-", "a", "-", "-", "b", "-"}, false, "a", "b"},
        {kPosix, {"-x"}, true, {}, {}},
        {kWin, {"-x"}, true, {}, {}},
        {kPosix, {"--"}, true, {}, {}},
        {kPosix, {"a", "b", "c"}, true, {}, {}},
        {kWin, {"a", "b", "c"}, true, {}, {}},
        {kPosix, {"a", "b", "-x"}, true, {}, {}},
        {kPosix, {""}, false, "", {}},
        {kPosix, {"a", ""}, false, "a", ""},
        {kWin, {"", ""}, false, "", ""},
        // Windows: '/' becomes the switch character from the first argument that begins with it.
        {kWin, {"/"}, false, {}, {}},
        {kWin, {"a", "/", "b"}, false, "a", "b"},
        {kWin, {"/x"}, true, {}, {}},
        {kWin, {"a", "/tmp/b"}, true, {}, {}},
        {kWin, {"/", "-x"}, false, "-x", {}},
        {kWin, {"/", "-"}, false, "-", {}},
        {kWin, {"-", "/", "-"}, false, "-", {}},
        {kWin, {"a", "/", "-", "-"}, true, {}, {}},
        {kWin, {"-x", "/"}, true, {}, {}},
        {kWin, {"/", "-x", "/", "-y"}, false, "-x", "-y"},
        // POSIX: '/' never switches, so absolute paths are names and '-' keeps its meaning.
        {kPosix, {"/"}, false, "/", {}},
        {kPosix, {"/tmp/a", "/tmp/b"}, false, "/tmp/a", "/tmp/b"},
        {kPosix, {"/tmp/a", "-", "/tmp/b"}, false, "/tmp/a", "/tmp/b"},
        {kPosix, {"/tmp/a", "-x"}, true, {}, {}},
        {kPosix, {"/", "/", "/"}, true, {}, {}},
    };
    for (const ArgsCase& c : cases) {
        // The reader takes argc and argv as main gets them, so element 0 must be the program name
        // and the row's arguments follow it.
        std::vector<const char*> argv = {"nulstrip"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const nulstrip::CommandLine line =
            nulstrip::read_command_line(static_cast<int>(argv.size()), argv.data(), c.convention);
        SCOPED_TRACE(describe(c));
        EXPECT_EQ(line.refused, c.refused);
        if (c.refused) continue;  // nothing is opened after a refusal, whatever was collected
        // A null name becomes nullopt and any other becomes a string, so the comparison separates
        // "no name" from an empty name.
        EXPECT_EQ(line.input ? std::optional<std::string>(line.input) : std::nullopt, c.input);
        EXPECT_EQ(line.output ? std::optional<std::string>(line.output) : std::nullopt, c.output);
    }
}

}  // namespace
