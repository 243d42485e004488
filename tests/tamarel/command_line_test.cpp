// The command line: options answered without a display, and what the built program does with them.
#include "browser_fixture.h"
#include "morla1/CommandLine.h"
#include "test_support/child_process.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Args = std::vector<std::string>;

TEST(ParseCommandLine, OptionsWinInAFixedOrderAndUnknownOnesAreRefused) {
    struct Case {
        Args args;
        bool display;
        CommandAction action;
        std::string bad = {};
        std::string name = {};
        Args arguments = {};
    };
    const std::vector<Case> cases{
        {{}, true, CommandAction::window},
        {{}, false, CommandAction::no_display},
        {{"file.txt", "another"}, true, CommandAction::window},  // not options: ignored
        {{"--list"}, false, CommandAction::list},
        {{"x", "--version"}, false, CommandAction::version},
        {{"--list", "--version", "--help"}, false, CommandAction::help},
        {{"--list", "--version"}, false, CommandAction::version},
        {{"--run", "a b.exe"}, false, CommandAction::run, "", "a b.exe"},
        {{"--run", "x.exe", "-v", "--help", ""}, false, CommandAction::run, "", "x.exe", {"-v", "--help", ""}},
        {{"--list", "--run", "x.exe"}, false, CommandAction::list},
        {{"--run"}, false, CommandAction::bad_option, "--run"},
        {{"--bogus"}, true, CommandAction::bad_option, "--bogus"},
        {{"--help", "-h"}, true, CommandAction::bad_option, "-h"},
        {{"-"}, true, CommandAction::bad_option, "-"},
        {{"--list=x"}, true, CommandAction::bad_option, "--list=x"},
        {{"--", "--bogus"}, false, CommandAction::no_display},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += "[" + a + "]";
        SCOPED_TRACE(trace);
        const CommandLine line = ParseCommandLine(c.args, c.display);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.bad_option, c.bad);
        EXPECT_EQ(line.run_name, c.name);
        EXPECT_EQ(line.run_arguments, c.arguments);
    }
}

TEST(ParseCommandLine, ADisplayIsANonEmptyDisplayWaylandDisplayOrChosenPlatform) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool available;
    };
    for (const Case& c : std::vector<Case>{{nullptr, nullptr, nullptr, false},
                                           {"", "", "", false},
                                           {":0", nullptr, nullptr, true},
                                           {nullptr, "wayland-0", nullptr, true},
                                           {"", nullptr, "offscreen", true}}) {
        const auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        test_support::EnvScope display("DISPLAY", value(c.display));
        test_support::EnvScope wayland("WAYLAND_DISPLAY", value(c.wayland));
        test_support::EnvScope platform("QT_QPA_PLATFORM", value(c.platform));
        EXPECT_EQ(DisplayAvailable(), c.available)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.platform ? c.platform : "-");
    }
}

// The built program, run with nowhere to show a window.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run_tamarel(const fs::path& program, const Args& args, const fs::path& cwd = {}) {
    TempDir scratch;
    Args argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::ChildOptions options;
    options.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    options.cwd = cwd;
    options.input = test_support::Stream::file("/dev/null");
    options.error = test_support::Stream::file(scratch.path() / "err");
    test_support::ChildProcess child(argv, options);
    Outcome outcome;
    outcome.out = child.read_rest();
    outcome.status = child.wait(std::chrono::seconds(30));
    outcome.err = read_file(scratch.path() / "err");
    return outcome;
}

const fs::path built = fs::path(TAMAREL_BIN_DIR) / "Tamarel";

TEST(CommandLine, TheBuiltProgramAnswersWithoutADisplay) {
    const Outcome none = run_tamarel(built, {});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err,
              "Tamarel: needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); see --help\n");

    const Outcome help = run_tamarel(built, {"some-file", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage_text);
    EXPECT_EQ(help.err, "");
    for (const char* said : {"--list", "--help", "--version"})
        EXPECT_NE(help.out.find(said), std::string::npos) << said;

    const Outcome version = run_tamarel(built, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("Tamarel [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << version.out;

    for (const std::string bad : {"--bogus", "-x", "--list=here"}) {
        SCOPED_TRACE(bad);
        const Outcome refused = run_tamarel(built, {"--list", bad});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "Tamarel: " + bad + ": unknown option\n" + usage_text);
    }
    const Outcome no_name = run_tamarel(built, {"--run"});
    EXPECT_EQ(no_name.status, 2);
    EXPECT_EQ(no_name.err, std::string("Tamarel: --run: needs the NAME of an example\n") + usage_text);
}

using CommandLineList = BrowserTest;

TEST_F(CommandLineList, ListPrintsWhatTheWindowListsForItsProgramFolderWhereverItStarts) {
    for (const char* name : {"zeta.exe", "Alpha.exe", "beta.EXE", "TAMAREL.EXE", ".hidden.exe", "notes.txt",
                             "a;b $(x).exe", "caf\xE9.exe"})
        write_example(examples.path() / name, "true");
    fs::create_directory(examples.path() / "dir.exe");
    fs::create_symlink(examples.path() / "missing", examples.path() / "dangling.exe");
    write_example(start.path() / "elsewhere.exe", "true");
    // The program file beside them, as an install has it.
    fs::copy_file(built, examples.path() / "Tamarel");

    const Outcome listed = run_tamarel(examples.path() / "Tamarel", {"--list"}, start.path());
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    use_examples();
    std::string expected;
    for (const std::string& name : items()) expected += name + "\n";
    EXPECT_EQ(listed.out, expected);
    EXPECT_EQ(listed.out, "a;b $(x).exe\nAlpha.exe\nbeta.EXE\ncaf\xE9.exe\nzeta.exe\n");
}

}  // namespace
}  // namespace tamarel_test
