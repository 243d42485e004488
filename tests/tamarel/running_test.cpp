// Picking an entry: the built-in example at positions 0 and 1, a run through the filter elsewhere.
#include "browser_fixture.h"

#include "rtl/Directory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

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
        write_example(examples.path() / name, script);
        use_examples();
        pick(position_of(name));
    }
    fs::path capture() const { return examples.path() / "Std~"; }
};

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
    for (int position : {1, 0, 1, 0}) {
        SCOPED_TRACE(position);
        Form1->Button_Src->Show();
        pick(position);
        EXPECT_EQ(memo_lines(), accumulator_lines());
        EXPECT_EQ(line_cursor, 5);
        EXPECT_EQ(excuse(), "(original example)");
        EXPECT_FALSE(Form1->Button_Src->Visible());
        EXPECT_EQ(Form1->Button_Src->Caption(), "Source?");
    }
    EXPECT_FALSE(fs::exists(examples.path() / "ran_first"));
    EXPECT_FALSE(fs::exists(examples.path() / "ran_second"));
    EXPECT_FALSE(fs::exists(capture()));
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(RunningTest, ARunShowsTheFilteredOutputAndTheSourceButton) {
    // Zero bytes go, and the filter ends every line with CR LF.
    run("gamma.exe", R"(printf 'one\000\000 two\n\000three\n'; echo error text >&2)");
    EXPECT_EQ(read_file(capture()), "one two\r\nthree\r\n");
    EXPECT_EQ(memo_lines(), Lines({"one two", "three"}));
    EXPECT_EQ(excuse(), "output of gamma.exe");
    EXPECT_TRUE(Form1->Button_Src->Visible());
    EXPECT_EQ(Form1->Button_Src->Caption(), "Source?");
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(RunningTest, AnExampleThatWritesNothingLeavesAnEmptyMemo) {
    run("quiet.exe", "exit 3");
    EXPECT_EQ(Form1->Memo1->Lines().Count(), 0);
    EXPECT_EQ(excuse(), "output of quiet.exe");
    EXPECT_TRUE(Form1->Button_Src->Visible());
}

TEST_F(RunningTest, NamesFromTheDirectoryRunAsTheyAreAndNothingElse) {
    const std::vector<std::string> names{"a b.exe", "a;touch pwned;.exe", "$(touch pwned).exe",
                                         "it's `touch pwned`.exe", "semi&&touch pwned.exe"};
    for (const std::string& name : names) write_example(examples.path() / name, "echo \"ran $0\"");
    use_examples();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        pick(position_of(name));
        EXPECT_EQ(memo_lines(), Lines({"ran ./" + name}));
        EXPECT_EQ(excuse(), "output of " + name);
    }
    EXPECT_FALSE(fs::exists(examples.path() / "pwned"));
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(RunningTest, TheInterpreterGetsTheCommandLineWithPlainNamesBare) {
    // An interpreter that notes its command line and then runs it.
    const fs::path interpreter = start.path() / "noting-sh";
    write_example(interpreter,
                  "printf '%s|%s\\n' \"$1\" \"$2\" >> " + (start.path() / "log").string() + "; exec sh \"$1\" \"$2\"");
    write_example(examples.path() / "plain-name_1.0+x.exe", "echo plain");
    write_example(examples.path() / "odd name.exe", "echo odd");
    use_examples();
    set_comspec(interpreter.string());
    pick(position_of("plain-name_1.0+x.exe"));
    pick(position_of("odd name.exe"));
    EXPECT_EQ(read_file(start.path() / "log"),
              "-c|plain-name_1.0+x.exe | nulstrip > Std~\n"
              "-c|'odd name.exe' | nulstrip > Std~\n");
    EXPECT_EQ(memo_lines(), Lines({"odd"}));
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
        EXPECT_EQ(memo_lines(), Lines({"Couldn't find Std~"}));
        EXPECT_EQ(excuse(), "");
        EXPECT_FALSE(Form1->Button_Src->Visible());
        const auto boxes = dialogs(vcl::DialogKind::ShowMessage);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Sorry, not implemented yet");
        ASSERT_EQ(presenter.memo_at_dialog.size(), 1u);
        EXPECT_EQ(presenter.memo_at_dialog[0], "Couldn't find Std~") << "the memo is set before the box comes";
    }
}

TEST_F(RunningTest, EditingTheSelectorTextRunsNoNamedProgram) {
    write_example(examples.path() / "epsilon.exe", "echo epsilon");
    use_examples();
    QLineEdit* field = Form1->ComboBox1->Combo()->lineEdit();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Z);
    // No entry is selected: the empty name makes no command the interpreter accepts.
    EXPECT_EQ(memo_lines(), Lines({"Couldn't find Std~"}));
    ASSERT_EQ(dialogs(vcl::DialogKind::ShowMessage).size(), 1u);
    EXPECT_FALSE(fs::exists(capture()));
}

TEST_F(RunningTest, AnUnreadableCaptureFileIsShownAsAnErrorAndTheLabelStaysEmpty) {
    fs::create_directory(capture());  // present, but no file to read
    write_example(examples.path() / "zeta.exe", "echo zeta");
    use_examples();
    set_excuse("before");
    pick(position_of("zeta.exe"));
    const auto errors = dialogs(vcl::DialogKind::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("Std~"), std::string::npos) << errors[0].text;
    EXPECT_EQ(excuse(), "");
    EXPECT_FALSE(Form1->Button_Src->Visible());
    EXPECT_TRUE(dialogs(vcl::DialogKind::ShowMessage).empty());
}

TEST_F(RunningTest, TheBuiltInExampleKeepsTheCaptureFileAsItWas) {
    run("eta.exe", "echo eta");
    pick(0);
    EXPECT_EQ(read_file(capture()), "eta\r\n");
    EXPECT_EQ(memo_lines(), accumulator_lines());
}

}  // namespace
}  // namespace tamarel_test
