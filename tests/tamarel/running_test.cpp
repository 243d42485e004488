// Picking an entry: the built-in example at positions 0 and 1, a run through the filter elsewhere.
#include "browser_fixture.h"

#include "rtl/Directory.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace tamarel_test {
namespace {

using Lines = std::vector<std::string>;

class RunningTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        // The two first names of the sorted list; running either would leave a mark.
        write_example(examples.path() / "!0.exe", "touch ran_first; echo first");
        write_example(examples.path() / "!1.exe", "touch ran_second; echo second");
    }
    // Adds an example, refills the list and picks it.
    void run(const std::string& name, const std::string& script) {
        // Writes the example before refilling the list, so the new name has a position to pick.
        write_example(examples.path() / name, script);
        use_examples();
        pick(position_of(name));
    }
    fs::path capture() const { return examples.path() / "Std~"; }
    // What a run without a capture file of its own shows: the memo's note, no label, no source
    // button, and the one box.
    void expect_absent_capture_reported() {
        EXPECT_EQ(memo_lines(), Lines({"Couldn't find Std~"}));
        EXPECT_EQ(excuse(), "");
        EXPECT_FALSE(Form1->Button_Src->Visible());
        const auto boxes = dialogs(vcl::DialogKind::ShowMessage);
        ASSERT_EQ(boxes.size(), 1u);
        // The box text and RunEnd::no_capture are the same whichever way the capture went missing,
        // so every such test shares this check.
        EXPECT_EQ(boxes[0].text, "Sorry, not implemented yet");
        EXPECT_EQ(last_run().end, RunEnd::no_capture);
    }
};

// The built-in example fills 200 memo lines: five with text and the remaining 195 empty. The whole
// vector is compared with memo_lines.
Lines accumulator_lines() {
    Lines lines(200);
    lines[0] = " ========== Accumulator Example =========";
    lines[1] = "For the series: ";
    lines[2] = "1 2 3 4 5 6 7 8 9 10 ";
    lines[3] = " where N = 10.";
    lines[4] = "The sum = (N*N + N)/2 = 55";
    return lines;
}

TEST_F(RunningTest, PositionsZeroAndOneShowTheBuiltInExampleAndRunNothing) {
    use_examples();
    ASSERT_EQ(items(), Lines({"!0.exe", "!1.exe"}));
    // The order 1, 0, 1, 0 switches between both positions and repeats each one. Showing the
    // source button before every pick proves that each pick hides it again.
    for (int position : {1, 0, 1, 0}) {
        SCOPED_TRACE(position);
        Form1->Button_Src->Show();
        pick(position);
        EXPECT_EQ(memo_lines(), accumulator_lines());
        // line_cursor is expected to stand at 5, the number of filled lines.
        EXPECT_EQ(line_cursor, 5);
        EXPECT_EQ(excuse(), "(original example)");
        EXPECT_FALSE(Form1->Button_Src->Visible());
        EXPECT_EQ(Form1->Button_Src->Caption(), "Source?");
    }
    EXPECT_FALSE(fs::exists(examples.path() / "ran_first"));
    EXPECT_FALSE(fs::exists(examples.path() / "ran_second"));
    // No Std~ and no marker files confirm that neither pick ran anything.
    EXPECT_FALSE(fs::exists(capture()));
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(RunningTest, ARunShowsTheFilteredOutputAndTheSourceButton) {
    // Zero bytes go, and the filter ends every line with CR LF.
    run("gamma.exe", R"(printf 'one\000\000 two\n\000three\n'; echo error text >&2)");
    EXPECT_EQ(read_file(capture()), "one two\r\nthree\r\n");
    EXPECT_EQ(memo_lines(), Lines({"one two", "three"}));
    EXPECT_EQ(excuse(), "output of gamma.exe");
    EXPECT_EQ(last_run().end, RunEnd::shown);
    EXPECT_TRUE(Form1->Button_Src->Visible());
    EXPECT_EQ(Form1->Button_Src->Caption(), "Source?");
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(RunningTest, AnExampleThatWritesNothingLeavesAnEmptyMemo) {
    // A run that prints nothing still counts as shown output: the memo is left empty, not filled
    // with the no-capture note, and the label carries the exit code.
    run("quiet.exe", "exit 3");
    EXPECT_EQ(Form1->Memo1->Lines().Count(), 0);
    EXPECT_EQ(excuse(), "output of quiet.exe (exit code 3)");
    EXPECT_TRUE(Form1->Button_Src->Visible());
}

TEST_F(RunningTest, NamesFromTheDirectoryRunAsTheyAreAndNothingElse) {
    // Leading '-' or '+' would be options of the interpreter in a bare word.
    const std::vector<std::string> names{"a b.exe",
                                         "a;touch pwned;.exe",
                                         "$(touch pwned).exe",
                                         "-x.exe",
                                         "it's `touch pwned`.exe",
                                         "semi&&touch pwned.exe",
                                         "--help.exe",
                                         "+x.exe",
                                         "-.exe"};
    // Each script echoes $0, so the memo reads "ran ./" plus the name only if the name reached the
    // interpreter whole, as one word with "./" in front. That prefix also keeps a leading '-' or
    // '+' from being read as an option.
    for (const std::string& name : names) write_example(examples.path() / name, "echo \"ran $0\"");
    use_examples();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        pick(position_of(name));
        EXPECT_EQ(memo_lines(), Lines({"ran ./" + name}));
        EXPECT_EQ(excuse(), "output of " + name);
    }
    // The file that the names' embedded commands would create does not exist, so no part of any
    // name was run as a command.
    EXPECT_FALSE(fs::exists(examples.path() / "pwned"));
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(RunningTest, TheInterpreterGetsEachListedNameAsAFileOfTheCurrentFolder) {
    // An interpreter that notes its command line and then runs it.
    const fs::path interpreter = start.path() / "noting-sh";
    // The interpreter appends "$1|$2" to the log and then runs sh with the same two arguments, so
    // the log records exactly what it was given.
    write_example(interpreter,
                  "printf '%s|%s\\n' \"$1\" \"$2\" >> " + (start.path() / "log").string() + "; exec sh \"$1\" \"$2\"");
    write_example(examples.path() / "plain-name_1.0+x.exe", "echo plain");
    write_example(examples.path() / "odd name.exe", "echo odd");
    use_examples();
    set_comspec(interpreter.string());
    pick(position_of("plain-name_1.0+x.exe"));
    pick(position_of("odd name.exe"));
    // The run helper's word goes in front; the rest keeps its shape.
    const std::string helper = "'" + examples.str() + "/tamarel-run' ";
    // Each logged line is "-c" followed by the command: the quoted helper path, then "./" and the
    // name, piped through nulstrip and redirected to Std~. "plain-name_1.0+x.exe" stays bare,
    // while "odd name.exe" is single-quoted because of its space.
    EXPECT_EQ(read_file(start.path() / "log"), "-c|" + helper + "./plain-name_1.0+x.exe | nulstrip > Std~\n" + "-c|" +
                                                   helper + "'./odd name.exe' | nulstrip > Std~\n");
    EXPECT_EQ(memo_lines(), Lines({"odd"}));
}

TEST_F(RunningTest, AListedFileThatCannotBeExecutedRunsNoNamesakeAlongPath) {
    const fs::path bin = start.path() / "bin";
    fs::create_directory(bin);
    write_example(bin / "tool.exe", "echo namesake");
    write_file(examples.path() / "tool.exe", "#!/bin/sh\necho tool\n");  // no run bit
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
    use_examples();
    pick(position_of("tool.exe"));
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(Form1->Memo1->Lines().Count(), 0) << "this run's empty output, never the namesake's";
    EXPECT_EQ(excuse(), "output of tool.exe (not started)");
    EXPECT_NE(Form1->Memo1->ErrorStrip().Text().find("./tool.exe: Permission denied"), std::string::npos)
        << Form1->Memo1->ErrorStrip().Text();
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(RunningTest, ExamplesOfAFolderWithoutTheFilterStillRun) {
    // The start-up folder holds an example but no nulstrip, and PATH has none either.
    write_example(start.path() / "!0.exe", "true");
    write_example(start.path() / "!1.exe", "true");
    write_example(start.path() / "elsewhere.exe", "printf 'from\\000elsewhere\\n'");
    use_examples();
    // Sets the answer for any question asked while the check box's click switches to the start-up
    // folder's list.
    presenter.Answer(vcl::mrYes);
    click_check_box();
    ASSERT_EQ(items(), Lines({"!0.exe", "!1.exe", "elsewhere.exe"}));
    pick(2);
    // The zero byte is gone even though neither this folder nor PATH holds a nulstrip, and the
    // capture is written in the start-up folder.
    EXPECT_EQ(memo_lines(), Lines({"fromelsewhere"}));
    EXPECT_EQ(excuse(), "output of elsewhere.exe");
    EXPECT_TRUE(fs::exists(start.path() / "Std~"));
}

TEST_F(RunningTest, NoCaptureFileShowsCouldntFindThenTheSorryBox) {
    // A missing interpreter writes nothing; an old capture file would be the wrong program's.
    struct Case {
        const char* name;
        bool stale_capture;
    };
    for (const Case c : {Case{"no old file", false}, Case{"old file left", true}}) {
        SCOPED_TRACE(c.name);
        presenter.Clear();
        presenter.memo_at_dialog.clear();
        if (c.stale_capture) write_file(capture(), "output of an earlier run\r\n");
        ::unsetenv("COMSPEC");
        write_example(examples.path() / "delta.exe", "echo delta");
        use_examples();
        set_comspec((start.path() / "no-such-interpreter").string());
        Form1->Button_Src->Show();
        pick(position_of("delta.exe"));
        expect_absent_capture_reported();
        // memo_at_dialog holds the memo text as it was when a box came up. Exactly one entry equal
        // to the note shows that the note was shown before the box.
        ASSERT_EQ(presenter.memo_at_dialog.size(), 1u);
        EXPECT_EQ(presenter.memo_at_dialog[0], "Couldn't find Std~") << "the memo is set before the box comes";
    }
}

// Each case leaves an older Std~ in place that this run did not write.
TEST_F(RunningTest, ACaptureFileThisRunDidNotWriteIsNeverShown) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const std::string earlier = "output of an earlier run\r\n";
    const std::vector<Case> cases = {
        {"the interpreter refuses the command line",
         [&] {
             write_file(capture(), earlier);
             write_example(start.path() / "refusing-sh", "echo 'syntax error' >&2; exit 2");
             set_comspec((start.path() / "refusing-sh").string());
         }},
        {"Std~ cannot be written",
         [&] {
             write_file(capture(), earlier);
             // With the effective user id 0, a read-only mode would not stop the write, so the
             // interpreter is run under another user id.
             if (::geteuid() == 0) {
                 // File modes do not stop root: the interpreter runs as nobody, who may not write here.
                 write_example(start.path() / "nobody-sh",
                               "exec setpriv --reuid=65534 --regid=65534 --clear-groups /bin/sh \"$@\"");
                 set_comspec((start.path() / "nobody-sh").string());
             } else {
                 fs::permissions(capture(), fs::perms::owner_read);
             }
         }},
        {"Std~ is a directory", [&] { fs::create_directory(capture()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.Clear();
        ::unsetenv("COMSPEC");
        fs::remove_all(capture());
        write_example(examples.path() / "delta.exe", "echo delta");
        use_examples();
        c.arrange();
        Form1->Button_Src->Show();
        pick(position_of("delta.exe"));
        expect_absent_capture_reported();
        // Gives the owner full rights again on whatever Std~ now is, undoing the read-only mode of
        // the second case.
        fs::permissions(capture(), fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(RunningTest, AnythingButARegularFileInPlaceOfTheCaptureIsNoCapture) {
    // The run writes Std~, then the example puts something else in its place.
    struct Case {
        const char* what;
        const char* swap;
    };
    const std::vector<Case> cases = {
        {"a directory", "rm -f Std~; mkdir Std~"},
        {"a link to an older file", "echo old > old.txt; ln -s old.txt Std~.n && mv -T Std~.n Std~"},
        {"a FIFO", "rm -f Std~; mkfifo Std~"},
        {"a link to a device", "ln -s /dev/zero Std~.n && mv -T Std~.n Std~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.Clear();
        fs::remove_all(capture());
        write_example(examples.path() / "zeta.exe",
                      std::string("for i in $(seq 100); do [ -f Std~ ] && break; sleep 0.05; done; ") + c.swap);
        use_examples();
        set_excuse("before");
        pick(position_of("zeta.exe"));
        expect_absent_capture_reported();
        // Every kind of file put in place of the capture is reported as no capture, never as an
        // exception box.
        EXPECT_TRUE(dialogs(vcl::DialogKind::Exception).empty());
    }
}

TEST_F(RunningTest, TheBuiltInExampleKeepsTheCaptureFileAsItWas) {
    run("eta.exe", "echo eta");
    pick(0);
    // The built-in example leaves the previous run's Std~ unchanged, with eta's single CR LF line
    // still in it.
    EXPECT_EQ(read_file(capture()), "eta\r\n");
    EXPECT_EQ(memo_lines(), accumulator_lines());
}

}  // namespace
}  // namespace tamarel_test
