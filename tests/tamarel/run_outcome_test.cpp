// What a run tells beside its output: how the example ended, what it wrote to its error stream,
// the output it printed before a crash, and the output limit.
#include "browser_fixture.h"

#include "rtl/RunHelper.h"
#include "vcl/ErrorStrip.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Lines = std::vector<std::string>;

// Sets up the tests of what a run reports beside its memo text: the label, the error strip and the
// Std~ capture file.
class RunOutcomeTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        // "!0.exe" and "!1.exe" sort first and so take positions 0 and 1, where the built-in
        // example is shown instead of a run; every example these tests add lands at a later
        // position.
        write_example(examples.path() / "!0.exe", "true");
        write_example(examples.path() / "!1.exe", "true");
    }
    // The list is refilled before the lookup, so an example written after SetUp is listed and
    // position_of finds its current index.
    void pick_name(const std::string& name) {
        use_examples();
        pick(position_of(name));
    }
    const vcl::TErrorStrip& strip() const { return Form1->Memo1->ErrorStrip(); }
    // The run's redirection writes Std~ in the examples folder, so this is where the filtered
    // output of the last run lies.
    fs::path capture() const { return examples.path() / "Std~"; }
    // Ties the output-limit variable to the fixture so that a test can change it through
    // limit_.set, as AFloodStopsAtTheOutputLimit does.
    test_support::EnvScope limit_{rtl::OutputLimitVariable};
};

TEST_F(RunOutcomeTest, TheLabelSaysHowACompiledExampleEndedAndKeepsWhatItPrintedBeforeACrash) {
    struct Case {
        const char* built;
        std::string label;
    };
    // Each prints two lines through std::cout, which a pipe makes block-buffered, then ends.
    const std::vector<Case> cases = {
        {"ending", "output of ex.exe"},
        {"ends_with_3", "output of ex.exe (exit code 3)"},
        {"ends_with_139", "output of ex.exe (exit code 139)"},
        {"ends_by_abort", "output of ex.exe (crashed: SIGABRT, aborted)"},
        {"ends_by_null", "output of ex.exe (crashed: SIGSEGV, bad memory access)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.built);
        // Every case uses the same name ex.exe, so the previous case's binary is removed before
        // the next one is added in its place.
        fs::remove(examples.path() / "ex.exe");
        add_compiled_example(examples.path(), c.built, "ex.exe");
        pick_name("ex.exe");
        // The same two CR LF lines are in Std~ for every ending, the crashing ones included, so
        // the buffered output is not lost however the example ends.
        EXPECT_EQ(read_file(capture()), "line one\r\nline two\r\n");
        EXPECT_EQ(memo_lines(), Lines({"line one", "line two"}));
        EXPECT_EQ(excuse(), c.label);
        EXPECT_TRUE(Form1->Button_Src->Visible());
        EXPECT_TRUE(presenter.Dialogs().empty()) << "a run that wrote its capture is shown, without a box";
    }
}

TEST_F(RunOutcomeTest, OutputPrintedWithCoutReachesTheMemoWhileTheExampleRuns) {
    // Prints a line, then waits for "go" before its second: the first shows only if flushed.
    add_compiled_example(examples.path(), "wait_for_go", "waits.exe");
    use_examples();
    bool first_shown = false;
    // The zero-delay shot runs inside the event loop that pick keeps turning during the run. It
    // waits for exactly one memo line, then writes "go" so the example can print its second line
    // and end. If the first line stayed in the buffer, the wait would run out after 10 s and
    // first_shown would stay false.
    QTimer::singleShot(0, [&] {
        first_shown = QTest::qWaitFor([] { return Form1->Memo1->Lines().Count() == 1; }, 10000);
        write_file(examples.path() / "go", "");
    });
    pick(position_of("waits.exe"));
    EXPECT_TRUE(first_shown) << "the first line never reached the memo while the example waited";
    EXPECT_EQ(memo_lines(), Lines({"first", "second"}));
    EXPECT_EQ(excuse(), "output of waits.exe");
}

TEST_F(RunOutcomeTest, TheErrorStreamShowsInTheStripOnlyForRunsThatWroteThere) {
    write_example(examples.path() / "errors.exe", "echo 'usage: errors.exe N' >&2; exit 2");
    write_example(examples.path() / "clean.exe", "echo fine");
    pick_name("errors.exe");
    // Only standard output goes through the pipe into Std~, so the usage message leaves both the
    // memo and the capture empty.
    EXPECT_EQ(memo_lines(), Lines{}) << "the error stream never goes into the memo";
    EXPECT_EQ(read_file(capture()), "");
    EXPECT_EQ(excuse(), "output of errors.exe (exit code 2)");
    EXPECT_TRUE(strip().Visible());
    EXPECT_EQ(strip().Text(), "usage: errors.exe N\n");
    // The strip's stored text and the text its widget shows must agree.
    EXPECT_EQ(strip().Widget()->toPlainText().toStdString(), "usage: errors.exe N\n");

    pick(position_of("clean.exe"));
    EXPECT_FALSE(strip().Visible()) << "a run that writes nothing there leaves the window as it was";
    EXPECT_EQ(excuse(), "output of clean.exe");

    pick(position_of("errors.exe"));
    // Position 0 is the built-in example. Picking errors.exe first makes the strip visible again,
    // so the hidden strip that follows comes from the built-in pick.
    pick(0);
    EXPECT_FALSE(strip().Visible()) << "the built-in example clears it";
    pick(position_of("errors.exe"));
    // A matching .cpp beside the example gives the source button something to show.
    write_file(examples.path() / "errors.cpp", "int main() {}\n");
    click_source_button();
    EXPECT_FALSE(strip().Visible()) << "showing the source clears it";
}

TEST_F(RunOutcomeTest, ARunWithoutCaptureShowsTheInterpretersMessageBesideTheBox) {
    // The shell cannot redirect into a directory, so the run produces no capture. The result is
    // the memo's note, one ShowMessage box, and the interpreter's complaint naming Std~ in the
    // strip.
    fs::create_directory(capture());  // the redirection cannot create Std~
    write_example(examples.path() / "any.exe", "echo any");
    pick_name("any.exe");
    EXPECT_EQ(memo_lines(), Lines({"Couldn't find Std~"}));
    ASSERT_EQ(dialogs(vcl::DialogKind::ShowMessage).size(), 1u);
    EXPECT_TRUE(strip().Visible());
    EXPECT_NE(strip().Text().find("Std~"), std::string::npos) << strip().Text();
}

TEST_F(RunOutcomeTest, AFilterThatFailsMarksTheOutputIncompleteAndShowsItsMessage) {
    // A filter that copies part of its input, then fails as a full disk makes it fail.
    fs::remove(examples.path() / "nulstrip");
    // The nulstrip already in the examples folder is removed first so this failing one takes its
    // place. head -n 1 passes on only "one", and the exit status 4 with its message turns the
    // label into "output incomplete".
    write_example(examples.path() / "nulstrip",
                  "head -n 1; echo 'nulstrip: error writing standard output: No space left on device' >&2; exit 4");
    write_example(examples.path() / "two.exe", "echo one; echo two");
    pick_name("two.exe");
    EXPECT_EQ(memo_lines(), Lines({"one"}));
    EXPECT_EQ(excuse(), "output of two.exe (output incomplete)");
    EXPECT_NE(strip().Text().find("No space left on device"), std::string::npos) << strip().Text();
}

TEST_F(RunOutcomeTest, AFloodStopsAtTheOutputLimit) {
    // "1M" sets a limit that the label reports as 1 MiB.
    limit_.set("1M");
    add_compiled_example(examples.path(), "flood", "flood.exe");
    pick_name("flood.exe");
    EXPECT_EQ(excuse(), "output of flood.exe (stopped at 1 MiB of output)");
    const auto size = fs::file_size(capture());
    EXPECT_GT(size, 0u);
    // std::uintmax_t{2} << 20 is 2 MiB, the 1 MiB limit plus at most 1 MiB that may still arrive
    // before the run is stopped.
    EXPECT_LE(size, std::uintmax_t{2} << 20) << "Std~ ends at most 1 MiB past the limit";
    EXPECT_EQ(last_run().end, RunEnd::stopped);
    EXPECT_TRUE(last_run().output_limited);
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(RunOutcomeTest, AnExampleThatIsGoneIsNotStarted) {
    write_example(examples.path() / "gone.exe", "echo never");
    use_examples();
    // The list is filled while gone.exe still exists, so its position is still listed after the
    // file is removed. The pick therefore tries a program that is no longer there, and the strip
    // names "./gone.exe".
    fs::remove(examples.path() / "gone.exe");
    pick(position_of("gone.exe"));
    EXPECT_EQ(excuse(), "output of gone.exe (not started)");
    EXPECT_NE(strip().Text().find("./gone.exe"), std::string::npos) << strip().Text();
}

}  // namespace
}  // namespace tamarel_test
