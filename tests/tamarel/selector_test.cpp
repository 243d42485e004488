// Typing in the selector: only a name typed in full, Enter or a click runs an example; the filter
// list shows what the typed text finds.
#include "browser_fixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Names = std::vector<std::string>;

// Fixture with six examples whose names pair up for the filter cases: "!0.exe" and "!1.exe" share
// "!", "alphabet.exe" holds "bet" where "beta.exe" begins with it, and "Sleepy.exe" and "slow.exe"
// both begin with "s" in different case. Helpers read the raw field, the filter popup's rows, its
// highlight and its count label, and the file in which every run leaves its name.
class SelectorTest : public BrowserTest {
protected:
    // use_examples comes after every add, so the selector is filled from the finished folder. The
    // asserted order pins the positions that later checks use, such as row 5 in the click test.
    void SetUp() override {
        BrowserTest::SetUp();
        for (const std::string name : {"!0.exe", "!1.exe", "alphabet.exe", "beta.exe", "Sleepy.exe", "slow.exe"})
            add(name);
        use_examples();
        // The order ignores case: byte order would put "Sleepy.exe" before "alphabet.exe", since
        // 'S' sorts before 'a'.
        ASSERT_EQ(items(), Names({"!0.exe", "!1.exe", "alphabet.exe", "beta.exe", "Sleepy.exe", "slow.exe"}));
    }
    // An example that notes each run of it in the file "ran".
    void add(const std::string& name) {
        // Each run appends its own name and a newline to ran. Two runs of one name therefore show
        // as two lines, and ran() gives the runs in order. The echoed line is what the memo and
        // the label are checked against.
        write_example(examples.path() / name, "echo '" + name + "' >> ran; echo 'output of " + name + "'");
    }
    // Gives an empty string until the first run creates the file.
    std::string ran() const { return fs::exists(examples.path() / "ran") ? read_file(examples.path() / "ran") : ""; }
    // Reads the line edit's text rather than the chosen item, so typed text that names nothing can
    // still be checked.
    std::string field() const { return Form1->ComboBox1->Combo()->lineEdit()->text().toStdString(); }
    // Empties the field as a user does: select all, delete.
    void clear_field() {
        QComboBox* combo = Form1->ComboBox1->Combo();
        combo->setFocus();
        // The field is emptied through key events, so the selector sees the change as it sees
        // typing.
        QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(combo, Qt::Key_Backspace);
        // Lets the selector's reactions to the deletion run before the field is checked.
        QApplication::processEvents();
        ASSERT_EQ(field(), "");
    }
    bool filter_shown() const { return Form1->ComboBox1->FilterVisible(); }
    // The list is the popup's first QListView child. match_count reads the popup's first QLabel
    // child.
    QListView* filter_list() const { return Form1->ComboBox1->FilterPopup()->findChild<QListView*>(); }
    // Takes column 0 of each row, top to bottom, so the result shows both which names matched and
    // their order.
    Names filter_rows() const {
        Names rows;
        const QAbstractItemModel* model = filter_list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(model->index(row, 0).data().toString().toStdString());
        return rows;
    }
    // With no current index the data is an empty QVariant and gives "", which is what the "no
    // match" case expects.
    std::string highlighted() const { return filter_list()->currentIndex().data().toString().toStdString(); }
    std::string match_count() const {
        return Form1->ComboBox1->FilterPopup()->findChild<QLabel*>()->text().toStdString();
    }
};

// "s" is a prefix of two names, so nothing runs and no item is chosen (-1). The highlight goes to
// "Sleepy.exe", the first row beginning with "s" when case is ignored. "slo" then narrows the list
// to "slow.exe", which Enter runs.
TEST_F(SelectorTest, APrefixRunsNothingAndEnterRunsTheEntryItStandsFor) {
    clear_field();
    type_in_selector("s");
    EXPECT_EQ(ran(), "") << "one key must never start an example";
    EXPECT_EQ(field(), "s") << "no inline completion";
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
    ASSERT_TRUE(filter_shown());
    EXPECT_EQ(highlighted(), "Sleepy.exe");
    type_in_selector("lo");
    EXPECT_EQ(ran(), "");
    EXPECT_EQ(filter_rows(), Names({"slow.exe"}));

    // Enter runs the only remaining row. The checks that follow show that a run closes the filter,
    // writes the full name into the field and selects its position.
    press_in_selector(Qt::Key_Return);
    EXPECT_EQ(ran(), "slow.exe\n");
    EXPECT_EQ(memo_lines(), Names({"output of slow.exe"}));
    EXPECT_EQ(excuse(), "output of slow.exe");
    EXPECT_FALSE(filter_shown());
    EXPECT_EQ(field(), "slow.exe");
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), position_of("slow.exe"));
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// The keystroke that completes "slow.exe" runs it. The Enter that follows only accepts it: ran()
// still has one line.
TEST_F(SelectorTest, ANameTypedInFullRunsItOnceAndEnterThenOnlyAcceptsIt) {
    clear_field();
    type_in_selector("slow.ex");
    EXPECT_EQ(ran(), "");
    type_in_selector("e");
    EXPECT_EQ(ran(), "slow.exe\n");
    EXPECT_FALSE(filter_shown()) << "the filter closes when the typed name runs";
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), position_of("slow.exe"));
    press_in_selector(Qt::Key_Return);
    EXPECT_EQ(ran(), "slow.exe\n");
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), position_of("slow.exe"));

    // The only name equal to it ignoring case is named as well.
    clear_field();
    // "beta.exe" is the only entry equal to "BETA.EXE" when case is ignored, so it runs, and ran
    // now lists both runs in order.
    type_in_selector("BETA.EXE");
    EXPECT_EQ(ran(), "slow.exe\nbeta.exe\n");
    EXPECT_EQ(excuse(), "output of beta.exe");

    // A built-in position shows the built-in example.
    clear_field();
    type_in_selector("!0.exe");
    EXPECT_EQ(excuse(), "(original example)");
    EXPECT_EQ(line_cursor, 5);
    // ran keeps two lines, so the "!0.exe" script, which would have appended to it, did not
    // execute.
    EXPECT_EQ(ran(), "slow.exe\nbeta.exe\n");
    EXPECT_TRUE(presenter.Dialogs().empty());
}

// Escape closes the filter. After that, neither Enter nor moving focus may run the pending text,
// replace it or select an item.
TEST_F(SelectorTest, LeavingTheFieldOrEnterOnATextThatNamesNoSingleEntryRunsNothing) {
    // Two names equal ignoring case: the text below names neither of them.
    add("twin.exe");
    add("TWIN.EXE");
    use_examples();
    // "Twin.Exe" matches two entries when case is ignored, and "nothing" matches none, so neither
    // names a single entry.
    for (const std::string text : {"Twin.Exe", "nothing"}) {
        SCOPED_TRACE(text);
        clear_field();
        type_in_selector(text);
        press_in_selector(Qt::Key_Escape);
        EXPECT_FALSE(filter_shown());
        press_in_selector(Qt::Key_Return);
        Form1->Memo1->SetFocus();
        QApplication::processEvents();
        EXPECT_EQ(ran(), "");
        EXPECT_EQ(field(), text);
        EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
    }
    // The memo still starts with its start-up line, so no run wrote to it.
    EXPECT_EQ(memo_lines()[0], "Output Here");
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(SelectorTest, TheFilterListsEveryNameContainingTheTextIgnoringCase) {
    struct Case {
        std::string typed;
        Names rows;
        std::string highlighted;  // the one that the text names, else begins with it, else the first
        std::string count;
    };
    // Worked case: "bet" lies inside "alphabet.exe" and begins "beta.exe", so both are listed in
    // selector order and "beta.exe" is highlighted. "E" is in all six names and begins none, so
    // the first row is highlighted. "exe.e" matches nothing.
    const std::vector<Case> cases{
        {"E", {"!0.exe", "!1.exe", "alphabet.exe", "beta.exe", "Sleepy.exe", "slow.exe"}, "!0.exe", "6 matches"},
        {"bet", {"alphabet.exe", "beta.exe"}, "beta.exe", "2 matches"},
        {"ALPHA", {"alphabet.exe"}, "alphabet.exe", "1 match"},
        {"y.E", {"Sleepy.exe"}, "Sleepy.exe", "1 match"},
        {"!", {"!0.exe", "!1.exe"}, "!0.exe", "2 matches"},
        {"exe.e", {}, "", "no match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clear_field();
        type_in_selector(c.typed);
        ASSERT_TRUE(filter_shown());
        EXPECT_EQ(filter_rows(), c.rows);
        EXPECT_EQ(highlighted(), c.highlighted);
        EXPECT_EQ(match_count(), c.count);
        // With no rows the list widget hides, while the popup stays open to show the "no match"
        // label.
        EXPECT_EQ(filter_list()->isVisible(), !c.rows.empty());
    }
    // Enter on "no match" runs nothing; an emptied field closes the list.
    press_in_selector(Qt::Key_Return);
    // This Enter comes after the last case, "exe.e", and closes the filter without running
    // anything.
    EXPECT_FALSE(filter_shown());
    clear_field();
    type_in_selector("x");
    ASSERT_TRUE(filter_shown());
    // Backspace empties the one-letter text, and the empty field closes the filter.
    press_in_selector(Qt::Key_Backspace);
    EXPECT_FALSE(filter_shown());
    EXPECT_EQ(ran(), "");
    EXPECT_TRUE(presenter.Dialogs().empty());
}

TEST_F(SelectorTest, UpAndDownMoveTheHighlightEscClosesAndEnterRunsTheHighlightedEntry) {
    clear_field();
    type_in_selector("bet");
    ASSERT_EQ(highlighted(), "beta.exe");
    // In the two-row "bet" list, Up and Down stop at the ends instead of wrapping, and PageUp goes
    // to the top row.
    for (const auto& [key, expected] : std::vector<std::pair<Qt::Key, std::string>>{{Qt::Key_Up, "alphabet.exe"},
                                                                                    {Qt::Key_Up, "alphabet.exe"},
                                                                                    {Qt::Key_Down, "beta.exe"},
                                                                                    {Qt::Key_Down, "beta.exe"},
                                                                                    {Qt::Key_PageUp, "alphabet.exe"}}) {
        press_in_selector(key);
        EXPECT_EQ(highlighted(), expected);
    }
    EXPECT_EQ(field(), "bet") << "moving in the filter leaves the typed text";
    press_in_selector(Qt::Key_Escape);
    EXPECT_FALSE(filter_shown());
    EXPECT_EQ(field(), "bet");
    EXPECT_EQ(ran(), "");

    // Typing opens it again; the highlighted entry is what Enter runs.
    type_in_selector("a");
    // Escape left "bet" in the field. Typing "a" makes "beta", which reopens the filter with a
    // single row.
    ASSERT_TRUE(filter_shown());
    EXPECT_EQ(filter_rows(), Names({"beta.exe"}));
    clear_field();
    type_in_selector("s");
    // One Down moves from the initial highlight, "Sleepy.exe", to "slow.exe".
    press_in_selector(Qt::Key_Down);
    ASSERT_EQ(highlighted(), "slow.exe");
    press_in_selector(Qt::Key_Return);
    EXPECT_EQ(ran(), "slow.exe\n");
    EXPECT_EQ(excuse(), "output of slow.exe");

    // At a built-in position the highlighted entry shows the built-in example, as a pick there does.
    clear_field();
    type_in_selector("!");
    // Down moves from "!0.exe" to "!1.exe". Enter there selects index 1 and adds nothing to ran,
    // which keeps only the earlier "slow.exe" line.
    press_in_selector(Qt::Key_Down);
    ASSERT_EQ(highlighted(), "!1.exe");
    press_in_selector(Qt::Key_Return);
    EXPECT_EQ(excuse(), "(original example)");
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 1);
    EXPECT_EQ(ran(), "slow.exe\n");
}

TEST_F(SelectorTest, AClickOnARowRunsItAndTheListSitsUnderTheFieldInsideTheWindow) {
    clear_field();
    type_in_selector("e");
    ASSERT_TRUE(filter_shown());
    QWidget* popup = Form1->ComboBox1->FilterPopup();
    QComboBox* combo = Form1->ComboBox1->Combo();
    // The popup's top-left must equal the combo's bottom-left corner in window coordinates, and
    // its right and bottom edges must stay inside the window.
    const QPoint under_field = combo->mapTo(combo->window(), QPoint(0, combo->height()));
    EXPECT_EQ(popup->geometry().topLeft(), under_field);
    EXPECT_LE(popup->geometry().right(), combo->window()->width());
    EXPECT_LE(popup->geometry().bottom(), combo->window()->height());

    // A wider window moves the field, and the list with it.
    Form1->SetBounds(Form1->Left(), Form1->Top(), Form1->Width() + 100, Form1->Height());
    QApplication::processEvents();
    ASSERT_TRUE(filter_shown());
    EXPECT_EQ(popup->geometry().topLeft(), combo->mapTo(combo->window(), QPoint(0, combo->height())));

    QListView* list = filter_list();
    // All six names contain "e", so row 5 of the list is "slow.exe". That is why ran() shows it
    // after the click.
    const QRect row = list->visualRect(list->model()->index(5, 0));
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QApplication::processEvents();
    EXPECT_EQ(ran(), "slow.exe\n");
    EXPECT_FALSE(filter_shown());

    // Leaving the field closes it.
    type_in_selector("x");
    ASSERT_TRUE(filter_shown());
    // Moving focus to the memo closes the filter and does not run the pending "x".
    Form1->Memo1->SetFocus();
    QApplication::processEvents();
    EXPECT_FALSE(filter_shown());
}

}  // namespace
}  // namespace tamarel_test
