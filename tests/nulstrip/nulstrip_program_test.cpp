// Runs the built nulstrip with bytes in and compares bytes out, standard error, exit code and
// the files left behind.
#include "test_support/child_process.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::read_file;
using test_support::Stream;
using test_support::TempDir;
using test_support::write_file;

// String literal concatenation: the build's binary folder followed by "/nulstrip".
const char* const kProgram = TAMAREL_BIN_DIR "/nulstrip";

// Builds a string from byte values so cases can hold zero bytes and control codes a literal would
// end early or need escapes for.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// `out` stays empty when standard output went to a path given by the case instead of the capture
// file.
struct Outcome {
    std::string out;
    std::string err;
    int exit_code = -1;  // minus the signal number when killed
};

// A scratch area: `work` is the program's current directory, captures live beside it.
class NulstripProgram : public ::testing::Test {
protected:
    // `work_` sits inside `root_`, so `root_` must exist first; the program runs in `work_`.
    void SetUp() override { fs::create_directory(work_); }

    // "@" at the start of a path stands for the absolute path of the work directory.
    std::string expand(const std::string& s) const { return s.rfind('@', 0) == 0 ? work_.string() + s.substr(1) : s; }

    // Expands "@" in each argument, writes `input` to a file and feeds it as standard input unless
    // `stdin_path` names another source, and sends standard output and standard error to files in
    // `root_`. These captures lie beside `work_`, never in it, so they never appear among the
    // names a case checks there.
    Outcome run(const std::vector<std::string>& args, const std::string& input, const std::string& stdin_path = "",
                const std::string& stdout_path = "") {
        std::vector<std::string> expanded;
        for (const std::string& a : args) expanded.push_back(expand(a));
        write_file(root_.path() / "stdin", input);
        // `stdin_path` is expanded, so "@" alone gives the work directory itself, which reading
        // then fails on with EISDIR.
        const std::string in = stdin_path.empty() ? root_ / "stdin" : expand(stdin_path);
        // `stdout_path` is used as given, so it must be a full path such as /dev/full.
        const std::string out = stdout_path.empty() ? root_ / "stdout" : stdout_path;
        std::vector<std::string> argv{kProgram};
        argv.insert(argv.end(), expanded.begin(), expanded.end());
        ChildProcess nulstrip(argv, {.cwd = work_,
                                     .input = Stream::file(in),
                                     .output = Stream::file(out),
                                     .error = Stream::file(root_.path() / "stderr")});
        Outcome o;
        o.exit_code = nulstrip.wait();
        // Output sent to `stdout_path` is not read back, leaving `o.out` empty, which is what such
        // cases expect.
        if (stdout_path.empty()) o.out = read_file(root_.path() / "stdout");
        o.err = read_file(root_.path() / "stderr");
        return o;
    }

    TempDir root_;
    // Declared after `root_` because members are initialised in declaration order and this
    // initialiser reads `root_`.
    fs::path work_ = root_.path() / "work";
};

// True for a date as the compiler writes __DATE__: "Mmm dd yyyy", a one-digit day after a blank.
bool is_build_date(const std::string& d) {
    // Each name starts at a multiple of 3; the `month % 3 == 0` check below refuses matches that
    // span two names, such as "anF" found at 1.
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (d.size() != 11 || d[3] != ' ' || d[6] != ' ') return false;
    const std::size_t month = months.find(d.substr(0, 3));
    // A day field of " 7" gives 7 and "17" gives 17; the digit checks that follow make the value
    // meaningful, and a leading '0' is refused.
    const int day = (d[4] == ' ' ? 0 : d[4] - '0') * 10 + (d[5] - '0');
    return month != std::string::npos && month % 3 == 0 && (d[4] == ' ' || digit(d[4])) && d[4] != '0' && digit(d[5]) &&
           day >= 1 && day <= 31 && digit(d[7]) && digit(d[8]) && digit(d[9]) && digit(d[10]);
}

void expect_usage(const std::string& out) {
    // The usage text is this head, an 11-character build date, and the tail, with CR LF line ends;
    // only the date varies between builds, so it is checked by shape, not by value.
    const std::string head = "nulstrip infile outfile" + std::string(21, ' ');
    const std::string tail = "\r\nRemove zeros from stupid STL outputs.\r\n";
    // The exact length check makes the slice at `head.size()` the date and rules out extra text
    // anywhere.
    const bool framed = out.size() == head.size() + 11 + tail.size() && out.rfind(head, 0) == 0 &&
                        out.compare(head.size() + 11, std::string::npos, tail) == 0;
    EXPECT_TRUE(framed && is_build_date(out.substr(head.size(), 11))) << "stdout: [" << out << "]";
}

std::string error_line(const std::string& what, int err) {
    // Uses the host C library's message for `err`, so expected lines match whatever text that
    // library gives.
    return "nulstrip: error " + what + ": " + std::strerror(err) + "\n";
}

// Every field has a default, so a table row names only what differs: no arguments, no input, empty
// output and error, exit code 0.
struct Case {
    std::string name{};
    std::vector<std::string> args{};
    std::string in{};                            // standard input
    std::map<std::string, std::string> files{};  // in the work directory beforehand
    std::string out{};                           // expected standard output
    std::string err{};                           // expected standard error
    int exit_code = 0;
    // Each name maps to its expected contents afterwards, or to nullopt where the file must not
    // exist.
    std::map<std::string, std::optional<std::string>> after{};  // contents afterwards; nullopt: absent
    bool usage = false;                                         // standard output is the usage text
    std::string stdin_path{};                                   // standard input from here instead
    std::string stdout_path{};                                  // standard output here, uncaptured
};

// Lets gtest name a failing case by its `name` instead of dumping every field.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases() {
    // Bytes 1 to 255 except LF, CR and Ctrl-Z (26): 252 bytes that must pass through unchanged.
    std::string plain;  // every byte the translation leaves alone, 255 last
    for (int c = 1; c < 256; ++c)
        if (c != 10 && c != 13 && c != 26) plain += static_cast<char>(c);
    // Zeros and CR are dropped and each LF becomes CR LF: A 0 B CR LF C LF 0 becomes A B CR LF C
    // CR LF.
    const std::string text = bytes({'A', 0, 'B', 13, 10, 'C', 10, 0});
    const std::string text_out = bytes({'A', 'B', 13, 10, 'C', 13, 10});
    // Exit codes group the rows: 7 with usage for a refusal, 3 with a message and no line end when
    // a file cannot be opened, 4 with one line for a read or write error. In
    // "LineEndsAllComeOutAsCrLf", dropping each CR from "a\r\r\nb\n\r\nc\r" leaves "a\nb\n\nc",
    // and widening gives "a\r\nb\r\n\r\nc".
    return {
        // Translation, standard input to standard output.
        {.name = "EmptyInputGivesEmptyOutput"},
        {.name = "ZeroBytesDroppedLineFeedWidened", .in = bytes({65, 0, 0, 66, 10}), .out = bytes({65, 66, 13, 10})},
        {.name = "CarriageReturnsDropped", .in = bytes({65, 13, 10, 66, 13, 67}), .out = bytes({65, 13, 10, 66, 67})},
        {.name = "CtrlZEndsInput", .in = bytes({65, 26, 66, 0}), .out = bytes({65})},
        {.name = "CtrlZFirstGivesNothing", .in = bytes({26, 65, 10}), .out = ""},
        {.name = "LineEndsAllComeOutAsCrLf", .in = "a\r\r\nb\n\r\nc\r", .out = "a\r\nb\r\n\r\nc"},
        {.name = "OtherBytesCopiedUpTo255", .in = plain + plain, .out = plain + plain},
        // Named files.
        {.name = "NamedInputAndOutput",
         .args = {"in", "out"},
         .files = {{"in", text}},
         .after = {{"in", text}, {"out", text_out}}},
        {.name = "ExistingOutputIsEmptied",
         .args = {"in", "out"},
         .files = {{"in", "x"}, {"out", std::string(5000, 'o')}},
         .after = {{"out", "x"}}},
        {.name = "AbsolutePathsAreNames",
         .args = {"@/in", "@/out"},
         .files = {{"in", text}},
         .after = {{"out", text_out}}},
        {.name = "LoneMinusHoldsNoPlace",
         .args = {"-", "in"},
         .files = {{"in", text}},
         .out = text_out,
         .after = {{"-", std::nullopt}}},
        {.name = "LoneMinusesAnywhere",
         .args = {"-", "in", "-", "-", "out", "-"},
         .files = {{"in", text}},
         .after = {{"out", text_out}}},
        {.name = "AbsoluteInputThenLoneMinus", .args = {"@/in", "-"}, .files = {{"in", text}}, .out = text_out},
        // Refusals: usage, exit 7, nothing opened.
        {.name = "MinusWithLetterRefused", .args = {"-x"}, .in = "unread", .exit_code = 7, .usage = true},
        {.name = "DoubleMinusRefused", .args = {"--"}, .exit_code = 7, .usage = true},
        {.name = "MinusWithLetterAfterAbsolutePathRefused", .args = {"@/in", "-x"}, .exit_code = 7, .usage = true},
        {.name = "RefusedBeforeOpening",
         .args = {"missing", "out", "-x"},
         .files = {{"out", "keep"}},
         .exit_code = 7,
         .after = {{"out", "keep"}},
         .usage = true},
        {.name = "ThirdNameRefusedNoneOpened",
         .args = {"missing", "out", "third"},
         .files = {{"out", "keep"}},
         .exit_code = 7,
         .after = {{"out", "keep"}, {"third", std::nullopt}},
         .usage = true},
        // Files that cannot be opened: message without line end, exit 3.
        {.name = "MissingInput",
         .args = {"missing", "out"},
         .files = {{"out", "keep"}},
         .err = "couldn't open missing for r.",
         .exit_code = 3,
         .after = {{"out", "keep"}}},
        {.name = "MissingInputCreatesNoOutput",
         .args = {"missing", "new"},
         .err = "couldn't open missing for r.",
         .exit_code = 3,
         .after = {{"new", std::nullopt}}},
        {.name = "UnopenableOutput",
         .args = {"in", "nodir/out"},
         .files = {{"in", "x"}},
         .err = "couldn't open nodir/out for w.",
         .exit_code = 3},
        {.name = "EmptyArgumentIsInputName", .args = {""}, .err = "couldn't open  for r.", .exit_code = 3},
        {.name = "EmptyArgumentIsOutputName",
         .args = {"in", ""},
         .files = {{"in", "x"}},
         .err = "couldn't open  for w.",
         .exit_code = 3},
        {.name = "SlashAloneIsRootDirectory", .args = {"/"}, .err = "couldn't open / for r.", .exit_code = 3},
        // Read and write errors: one line naming the stream, exit 4.
        {.name = "WriteErrorOnNamedOutput",
         .args = {"in", "/dev/full"},
         .files = {{"in", text}},
         .err = error_line("writing /dev/full", ENOSPC),
         .exit_code = 4},
        {.name = "WriteErrorOnStandardOutput",
         .in = text,
         .err = error_line("writing standard output", ENOSPC),
         .exit_code = 4,
         .stdout_path = "/dev/full"},
        {.name = "NothingToWriteIsNoError", .args = {"in", "/dev/full"}, .files = {{"in", bytes({0, 13, 0})}}},
        {.name = "ReadErrorOnStandardInput",
         .err = error_line("reading standard input", EISDIR),
         .exit_code = 4,
         .stdin_path = "@"},
        // Reading a process's own memory at offset 0 fails: nothing is mapped there.
        {.name = "ReadErrorOnNamedInput",
         .args = {"/proc/self/mem"},
         .err = error_line("reading /proc/self/mem", EIO),
         .exit_code = 4},
    };
}

class NulstripCase : public NulstripProgram, public ::testing::WithParamInterface<Case> {};

// Files are written before the run so named inputs exist; usage output is checked by shape because
// it holds the build date.
TEST_P(NulstripCase, BytesMessagesExitCodeAndFiles) {
    const Case& c = GetParam();
    for (const auto& [name, content] : c.files) write_file(work_ / name, content);
    const Outcome o = run(c.args, c.in, c.stdin_path, c.stdout_path);
    EXPECT_EQ(o.exit_code, c.exit_code);
    EXPECT_EQ(o.err, c.err);
    if (c.usage)
        expect_usage(o.out);
    else
        EXPECT_EQ(o.out, c.out);
    // Only the files a row lists are checked, so unlisted files in the work directory may hold
    // anything.
    for (const auto& [name, content] : c.after) {
        if (content)
            EXPECT_EQ(read_file(work_ / name), *content) << name;
        else
            EXPECT_FALSE(fs::exists(work_ / name)) << name;
    }
}

// The test names come from `Case::name`, so each must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, NulstripCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Program-like output: lines of printable text with a stray zero byte now and then.
std::string program_output(std::mt19937& rng, std::size_t n) {
    // Each byte draws r in [0, 9500): under 95 a zero, under 190 an LF, under 285 a CR, each about
    // 1%; otherwise 32 + r % 95, a printable byte from 32 to 126. For r = 1000 that is 32 + 50 =
    // 82, 'R'. Byte 26 never appears, so no Ctrl-Z ends the input early.
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned r = rng() % 9500;
        s[i] = static_cast<char>(r < 95 ? 0 : r < 190 ? '\n' : r < 285 ? '\r' : 32 + r % 95);
    }
    return s;
}

// Expected output for input without Ctrl-Z: zeros and CRs are dropped and each LF is preceded by a
// CR.
std::string translated(const std::string& in) {
    std::string out;
    for (char c : in) {
        if (c == '\0' || c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(NulstripStreaming, LargeInputThroughPipesComesOutPieceByPiece) {
    // Each piece's output must arrive before the next piece is written: the filter holds nothing
    // back, so an endless pipe works and memory does not grow with the input.
    constexpr int kPieces = 16;
    constexpr std::size_t kPiece = 1 << 20;
    // Default options: the test writes standard input and reads standard output through `write`
    // and `read_exactly`.
    ChildProcess nulstrip({kProgram});
    // A fixed seed makes every run send the same bytes, so a failing piece can be reproduced.
    std::mt19937 rng(7);
    bool streamed = true;
    // Stops after the first piece that does not arrive, since the program may then be killed.
    for (int i = 0; i < kPieces && streamed; ++i) {
        const std::string piece = program_output(rng, kPiece);
        // Writing 1 MiB while no one reads could fill both pipes and block both sides, so the
        // write runs on its own thread while this one reads.
        std::thread writer([&] { nulstrip.write(piece); });
        const std::string want = translated(piece);
        std::string got;
        streamed = nulstrip.read_exactly(got, want.size());
        if (!streamed) nulstrip.kill();  // lets the writer finish
        writer.join();
        EXPECT_TRUE(streamed) << "piece " << i << " did not come out before more input";
        // EXPECT_TRUE instead of EXPECT_EQ so a failure does not print megabytes of both strings.
        EXPECT_TRUE(got == want) << "piece " << i << " differs";
    }
    // Closing standard input lets the program finish; nothing may follow the last piece, and exit
    // is 0 unless it was killed.
    nulstrip.end_input();
    EXPECT_EQ(nulstrip.read_rest(), "") << "output after the end of the input";
    EXPECT_EQ(nulstrip.wait(), streamed ? 0 : -SIGKILL);
}

TEST(NulstripStreaming, LargeFilesOfEveryShapeWhateverTheOutputIs) {
    // Several blocks of a regular file, with runs of every shape at odd offsets, into a named
    // file, onto the end of a file that already holds a few bytes, and into a pipe.
    std::mt19937 rng(11);
    // About 1.1 MB in all: random text, 200003 zeros, 200005 LFs, 50001 CR LF pairs, then more
    // random text. Odd run lengths put run edges at odd offsets across block boundaries.
    std::string in = program_output(rng, 300001);
    in += std::string(200003, '\0');
    in += std::string(200005, '\n');
    for (int i = 0; i < 50001; ++i) in += "\r\n";
    in += program_output(rng, 300007);
    const std::string want = translated(in);
    // Offset 700001 lies inside the LF run (500004 to 700008), so the Ctrl-Z lands between LFs and
    // only the first 700001 bytes must come out.
    const std::string cut = in.substr(0, 700001) + '\x1a' + in.substr(700001);
    const std::string want_cut = translated(in.substr(0, 700001));

    TempDir dir;
    write_file(dir.path() / "in", in);
    write_file(dir.path() / "cut", cut);
    // Runs a command line in `dir` with $NULSTRIP naming the program and standard input from
    // /dev/null, giving each run 30 seconds.
    const auto sh = [&](const std::string& command) {
        ChildProcess shell(
            {"/bin/sh", "-c", command},
            {.env = {std::string("NULSTRIP=") + kProgram}, .cwd = dir.path(), .input = Stream::file("/dev/null")});
        return shell.wait(std::chrono::seconds(30));
    };
    EXPECT_EQ(sh("\"$NULSTRIP\" in out"), 0);
    EXPECT_TRUE(read_file(dir.path() / "out") == want) << "named output";
    // The shell opens `appended` for appending, so the output must follow the existing "abc"
    // instead of overwriting it.
    EXPECT_EQ(sh("printf abc >appended && \"$NULSTRIP\" <in >>appended"), 0);
    EXPECT_TRUE(read_file(dir.path() / "appended") == "abc" + want) << "appended output";
    EXPECT_EQ(sh("\"$NULSTRIP\" cut cut_out"), 0);
    EXPECT_TRUE(read_file(dir.path() / "cut_out") == want_cut) << "output up to the Ctrl-Z";

    // A named input with standard output left to the test's pipe; `read_rest` collects everything
    // until the program ends.
    ChildProcess piped({kProgram, (dir.path() / "in").string()});
    EXPECT_TRUE(piped.read_rest() == want) << "output into a pipe";
    EXPECT_EQ(piped.wait(), 0);
}

}  // namespace
