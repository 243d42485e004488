// What an example reads and its arguments: NAME.in on a plain pick, and Run with input... for text
// and arguments given in a dialog before the run.
#include "browser_fixture.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Lines = std::vector<std::string>;

// Each test has !0.exe and !1.exe at positions 0 and 1, and echo.exe at position 2. echo prints
// each argument in brackets, then "got" and each line it reads, then "end".
class InputTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        write_example(examples.path() / "!0.exe", "true");
        write_example(examples.path() / "!1.exe", "true");
        // Prints its arguments, then every line it reads.
        write_example(examples.path() / "echo.exe",
                      "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; "
                      "while IFS= read -r line; do echo \"got $line\"; done; echo end");
        use_examples();
        ASSERT_EQ(items(), Lines({"!0.exe", "!1.exe", "echo.exe"}));
    }
    fs::path input_file() const { return examples.path() / "echo.in"; }
    // Ctrl+I where the focus is.
    void press_ctrl_i(QWidget* focus) {
        activate_window();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_I, Qt::ControlModifier);
        QApplication::processEvents();
    }
    std::vector<vcl::ScriptedPresenter::Shown> input_dialogs() const { return dialogs(vcl::DialogKind::RunInput); }
    // Builds a dialog answer in which only the input, the arguments and the save flag are set. The
    // first two fields stay empty.
    static vcl::RunInputRequest entered(const std::string& input, const std::string& arguments, bool save = false) {
        return {"", "", input, arguments, save};
    }
    // The context menu of `widget` (a field or a view), and its Run with input... entry.
    static QAction* run_with_input_entry(QWidget* widget) {
        // Sends a mouse context-menu request at 5,5 and then looks for the popup. It returns null
        // when no menu opens or the entry is missing.
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(widget, &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Run with input...") return action;
        return nullptr;
    }
    static void click_entry(QAction* entry) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        // Runs the event loop five times, so the work queued by the click can finish before the
        // checks.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    static void close_menu() {
        // Closes any open popup, so the next menu request starts from nothing open.
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        QApplication::processEvents();
    }
};

TEST_F(InputTest, APlainPickReadsNameDotInWhenItIsARegularFileElseNothing) {
    write_file(start.path() / "elsewhere", "through a link\n");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Lines shown;
    };
    // Only a regular echo.in is read. A link, a FIFO and a directory all leave the input empty, so
    // echo prints just "end".
    const std::vector<Case> cases{
        {"no file", [] {}, {"end"}},
        {"a regular file", [&] { write_file(input_file(), "3\n4\n"); }, {"got 3", "got 4", "end"}},
        {"a link", [&] { fs::create_symlink(start.path() / "elsewhere", input_file()); }, {"end"}},
        {"a FIFO, which must not hold the run", [&] { ASSERT_EQ(::mkfifo(input_file().c_str(), 0600), 0); }, {"end"}},
        {"a directory", [&] { fs::create_directory(input_file()); }, {"end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left at echo.in.
        fs::remove_all(input_file());
        c.arrange();
        pick(position_of("echo.exe"));
        EXPECT_EQ(memo_lines(), c.shown);
        EXPECT_EQ(excuse(), "output of echo.exe");
    }
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(InputTest, RunWithInputGivesTheTextAndArgumentsAsTypedAndRemembersThem) {
    write_file(input_file(), "from the file\n");
    pick(position_of("echo.exe"));
    // The arguments are split with quotes grouping and are not expanded. 'b c' stays one argument,
    // \" inside double quotes gives a quote, and $HOME, backticks, ; and * come through literally.
    presenter.AnswerRunInput(entered("5\n6\n", "a 'b c' \"d\\\"e\" $HOME `id` x;y *"));
    press_ctrl_i(Form1->Memo1->Editor());
    ASSERT_EQ(input_dialogs().size(), 1u);
    const auto first = input_dialogs()[0];
    EXPECT_EQ(first.caption, "Run echo.exe with input");
    EXPECT_EQ(first.run_input.save_name, "echo.in");
    // The first dialog opens on echo.in's content, with empty arguments. The run uses the entered
    // text, and the file stays as it was.
    EXPECT_EQ(first.run_input.input, "from the file\n") << "the first time it opens on NAME.in";
    EXPECT_EQ(first.run_input.arguments, "");
    EXPECT_EQ(memo_lines(),
              Lines({"[a]", "[b c]", "[d\"e]", "[$HOME]", "[`id`]", "[x;y]", "[*]", "got 5", "got 6", "end"}));
    EXPECT_EQ(excuse(), "output of echo.exe");
    EXPECT_TRUE(Form1->Button_Src->Visible());
    EXPECT_EQ(read_file(input_file()), "from the file\n") << "not saved unless asked";

    // Next time it opens on what was entered; cancelled, nothing runs.
    Form1->Memo1->SetText("before\n");
    presenter.CancelRunInput();
    // The second dialog is opened from the combo box and shows what was entered last time.
    // Cancelling leaves the memo as it was.
    press_ctrl_i(Form1->ComboBox1->Combo());
    ASSERT_EQ(input_dialogs().size(), 2u);
    EXPECT_EQ(input_dialogs()[1].run_input.input, "5\n6\n");
    EXPECT_EQ(input_dialogs()[1].run_input.arguments, "a 'b c' \"d\\\"e\" $HOME `id` x;y *");
    EXPECT_EQ(memo_lines(), Lines({"before"}));

    // A plain pick still reads the file.
    pick(position_of("echo.exe"));
    // A plain pick still reads echo.in, not the remembered input.
    EXPECT_EQ(memo_lines(), Lines({"got from the file", "end"}));
}

TEST_F(InputTest, SaveWritesNameDotInBesideTheExampleAndNeverThroughALink) {
    const fs::path outside = start.path() / "precious";
    write_file(outside, "keep me\n");
    // echo.in is a link to a file outside the examples folder.
    fs::create_symlink(outside, input_file());
    pick(position_of("echo.exe"));
    EXPECT_EQ(memo_lines(), Lines({"end"})) << "a link is not read either";
    presenter.AnswerRunInput(entered("saved line\n", "", true));
    press_ctrl_i(Form1->Memo1->Editor());
    EXPECT_EQ(memo_lines(), Lines({"got saved line", "end"}));
    EXPECT_EQ(read_file(outside), "keep me\n");
    EXPECT_FALSE(fs::is_symlink(input_file()));
    // Saving replaced the link with a regular echo.in holding the entered text. The target of the
    // link kept its content.
    EXPECT_EQ(read_file(input_file()), "saved line\n");
    pick(position_of("echo.exe"));
    EXPECT_EQ(memo_lines(), Lines({"got saved line", "end"}));

    // Where it cannot be saved, a box says so and the run goes on.
    fs::remove(input_file());
    // A non-empty directory at echo.in, where the save has to fail.
    fs::create_directory(input_file());
    write_file(input_file() / "inside", "");
    presenter.AnswerRunInput(entered("unsaved\n", "", true));
    press_ctrl_i(Form1->Memo1->Editor());
    const auto errors = dialogs(vcl::DialogKind::MessageDlg);
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 tests the message's prefix. The failure is reported, and the run still
    // uses the entered text.
    EXPECT_EQ(errors[0].text.rfind("Couldn't save echo.in: ", 0), 0u) << errors[0].text;
    EXPECT_EQ(memo_lines(), Lines({"got unsaved", "end"}));
}

TEST_F(InputTest, AQuoteLeftOpenRunsNothingAndIsKeptForTheNextTry) {
    pick(position_of("echo.exe"));
    Form1->Memo1->SetText("before\n");
    presenter.AnswerRunInput(entered("x\n", "a 'b"));
    press_ctrl_i(Form1->Memo1->Editor());
    const auto errors = dialogs(vcl::DialogKind::MessageDlg);
    ASSERT_EQ(errors.size(), 1u);
    // An unclosed single quote stops the run with this message and leaves the memo untouched.
    EXPECT_EQ(errors[0].text, "Arguments not run: a single quote (') is not closed");
    EXPECT_EQ(memo_lines(), Lines({"before"}));
    presenter.CancelRunInput();
    press_ctrl_i(Form1->Memo1->Editor());
    // The unfinished arguments come back in the next dialog.
    EXPECT_EQ(input_dialogs().back().run_input.arguments, "a 'b");
}

TEST_F(InputTest, TheEntryIsInBothContextMenusAndOffWhereNoProgramIsSelected) {
    QWidget* memo_view = Form1->Memo1->Editor()->viewport();
    QLineEdit* field = Form1->ComboBox1->Combo()->lineEdit();
    struct Case {
        const char* what;
        std::function<void()> select;
        bool enabled;
    };
    // Positions 0 and 1 and text naming no item disable the entry, and position 2 enables it. Each
    // is checked in both the memo's viewport menu and the combo field's menu.
    const std::vector<Case> cases{
        {"the first built-in position", [] { Form1->ComboBox1->SetItemIndex(0); }, false},
        {"the second built-in position", [] { Form1->ComboBox1->SetItemIndex(1); }, false},
        {"nothing selected", [] { Form1->ComboBox1->SetText("no such name"); }, false},
        {"an example", [] { Form1->ComboBox1->SetItemIndex(2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        for (QWidget* widget : {memo_view, static_cast<QWidget*>(field)}) {
            QAction* entry = run_with_input_entry(widget);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->isEnabled(), c.enabled);
            EXPECT_EQ(entry->shortcut().toString(), "Ctrl+I");
            close_menu();
        }
        press_ctrl_i(Form1->Memo1->Editor());
        EXPECT_EQ(input_dialogs().size(), c.enabled ? 1u : 0u) << "Ctrl+I does what the entry does";
        presenter.Clear();
    }
    // No Std~ shows that no example ran in any case.
    EXPECT_FALSE(fs::exists(examples.path() / "Std~")) << "nothing ran";

    // Chosen from the selector's menu, it runs the selected example.
    presenter.AnswerRunInput(entered("menu\n", "m"));
    QAction* entry = run_with_input_entry(field);
    ASSERT_NE(entry, nullptr);
    click_entry(entry);
    ASSERT_EQ(input_dialogs().size(), 1u);
    EXPECT_EQ(memo_lines(), Lines({"[m]", "got menu", "end"}));
}

}  // namespace
}  // namespace tamarel_test
