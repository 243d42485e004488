// The browser's controls on their own: memo lines, combo box events, check box events, labels.
#include "browser_fixture.h"

#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "vcl/Button.h"
#include "vcl/CheckBox.h"
#include "vcl/ComboBox.h"
#include "vcl/Forms.h"
#include "vcl/Label.h"
#include "vcl/Memo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace tamarel_test {
namespace {

// Fixture for the control tests: each test gets a fresh 400×300 form that is shown, plus a
// RecordingPresenter installed through PresenterScope so a test can read back the dialogs that
// were raised.
class ControlsTest : public ::testing::Test {
protected:
    // The form is shown before any control is made, because the focus, key and mouse tests below
    // need visible widgets.
    void SetUp() override {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        form->Show();
    }
    // The control is created with the form as both owner and parent at 10,10, sized 200×100. The
    // raw pointer is used only while this test's form exists.
    template <typename T>
    T* make() {
        auto* control = new T(form.get());
        control->SetParent(form.get());
        control->SetBounds(10, 10, 200, 100);
        return control;
    }
    // Copies every line in order through Count and Strings, so one EXPECT_EQ can compare the whole
    // memo. An empty memo gives an empty vector.
    static std::vector<std::string> lines(const vcl::TMemo& memo) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < memo.Lines().Count(); ++i) out.push_back(memo.Lines().Strings(i));
        return out;
    }

    std::unique_ptr<vcl::TForm> form;
    RecordingPresenter presenter;
    // Declared after presenter, so it is built once presenter exists and is destroyed before
    // presenter.
    vcl::PresenterScope scope{presenter};
};

using Lines = std::vector<std::string>;

// Empty strings are real lines. Adding "" makes one line, and three Adds make three lines whether
// or not any of them is empty.
TEST_F(ControlsTest, MemoLinesCountOnlyWhatWasAdded) {
    auto* memo = make<vcl::TMemo>();
    EXPECT_EQ(memo->Lines().Count(), 0);
    // Add returns the index of the new line, which is 0 for the first line.
    EXPECT_EQ(memo->Lines().Add(""), 0);
    EXPECT_EQ(lines(*memo), Lines({""}));
    memo->Lines().Add("two");
    memo->Lines().Add("");
    EXPECT_EQ(lines(*memo), Lines({"", "two", ""}));
    memo->Lines().Clear();
    EXPECT_EQ(memo->Lines().Count(), 0);

    // A text with no final line break still ends a whole line, so the next Add starts a new line
    // and does not extend "no break at the end".
    memo->SetText("no break at the end");
    memo->Lines().Add("next");
    EXPECT_EQ(lines(*memo), Lines({"no break at the end", "next"}));
}

TEST_F(ControlsTest, MemoWritingALineReplacesItAndNeverAdds) {
    auto* memo = make<vcl::TMemo>();
    for (int i = 0; i < 3; ++i) memo->Lines().Add("");
    memo->Lines().PutString(1, "middle");
    memo->Lines().PutString(1, memo->Lines().Strings(1) + " more");
    EXPECT_EQ(lines(*memo), Lines({"", "middle more", ""}));
    // Index 3 equals Count, so the write raises instead of appending. Index -1 on a read raises
    // too.
    EXPECT_THROW(memo->Lines().PutString(3, "beyond"), rtl::EStringListError);
    EXPECT_THROW(memo->Lines().Strings(-1), rtl::EStringListError);
    // The failed calls left the list at its three lines.
    EXPECT_EQ(memo->Lines().Count(), 3);
}

TEST_F(ControlsTest, MemoTextSplitsAtEveryLineBreakAndJoinsWithCrLf) {
    auto* memo = make<vcl::TMemo>();
    // CRLF, LF and a lone CR each end one line. Text joins the four lines with CRLF and adds no
    // break after "d".
    memo->SetText("a\r\nb\nc\rd");
    EXPECT_EQ(lines(*memo), Lines({"a", "b", "c", "d"}));
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc\r\nd");
    memo->SetText("Couldn't find Std~");
    EXPECT_EQ(lines(*memo), Lines({"Couldn't find Std~"}));
}

TEST_F(ControlsTest, MemoLoadsAFileWithAnyLineBreaks) {
    struct Case {
        std::string file;
        Lines lines;
    };
    // In every case, a break at the end adds no empty line. "one\r\ntwo\r\n" gives two lines and
    // an empty file gives none. In "a\r\r\nb\n\rc" the first CR ends "a", the CRLF ends an empty
    // line, LF ends "b", and the next CR ends another empty line, which gives five lines.
    const std::vector<Case> cases{
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb\n\rc", {"a", "", "b", "", "c"}},
        {"caf\xC3\xA9 \xE2\x82\xAC", {"caf\xC3\xA9 \xE2\x82\xAC"}},  // UTF-8 stays UTF-8
        {"caf\xE9\n\xFF", {"caf\xE9", "\xFF"}},                      // other bytes come back as they were
    };
    TempDir dir;
    auto* memo = make<vcl::TMemo>();
    // The same memo and the same file path are reused for every case, so each load has to replace
    // the previous case's lines rather than add to them.
    for (const Case& c : cases) {
        write_file(dir.path() / "f", c.file);
        memo->Lines().LoadFromFile((dir.path() / "f").string());
        // The failure message prints the file bytes escaped, so unprintable bytes stay readable.
        EXPECT_EQ(lines(*memo), c.lines) << "file: " << ::testing::PrintToString(c.file);
    }
}

TEST_F(ControlsTest, MemoLoadRaisesOnAnUnreadableFileAndKeepsItsText) {
    TempDir dir;
    auto* memo = make<vcl::TMemo>();
    memo->SetText("kept");
    EXPECT_THROW(memo->Lines().LoadFromFile((dir.path() / "missing").string()), rtl::EInOutError);
    // A directory fails the same way as a missing path. Neither failure touches the memo's text.
    EXPECT_THROW(memo->Lines().LoadFromFile(dir.str()), rtl::EInOutError);  // a directory
    EXPECT_EQ(lines(*memo), Lines({"kept"}));
}

TEST_F(ControlsTest, ReadOnlyMemoRefusesTypingButCodeStillWrites) {
    auto* memo = make<vcl::TMemo>();
    memo->SetReadOnly(true);
    memo->SetText("fixed");
    // The focus goes to the editor so that the key clicks really reach it. Only read-only mode can
    // then keep "typed" out.
    memo->TextEdit()->setFocus();
    QTest::keyClicks(memo->TextEdit(), "typed");
    EXPECT_EQ(memo->Text(), "fixed");
    // Lines().Add still appends on a read-only memo.
    memo->Lines().Add("by code");
    EXPECT_EQ(lines(*memo), Lines({"fixed", "by code"}));
}

TEST_F(ControlsTest, MemoWrapsLongLinesByDefaultAndShowsBothScrollBarsOnRequest) {
    auto* memo = make<vcl::TMemo>();
    EXPECT_TRUE(memo->WordWrap());
    EXPECT_EQ(memo->TextEdit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // ssBoth sets both of the editor's scroll bar policies to AlwaysOn. Word wrap starts on, which
    // maps to WidgetWidth, and turning it off maps to NoWrap.
    memo->SetScrollBars(vcl::ssBoth);
    EXPECT_EQ(memo->TextEdit()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->TextEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    memo->SetWordWrap(false);
    EXPECT_EQ(memo->TextEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// Adds one combo box, 23 pixels high. Its OnChange checks that the sender is the combo and records
// ItemIndex as the handler sees it, so `changes` holds the position after each change.
class ComboTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        combo = make<vcl::TComboBox>();
        combo->SetBounds(10, 10, 200, 23);
        combo->OnChange = [this](rtl::TObject* sender) {
            EXPECT_EQ(sender, combo);
            changes.push_back(combo->ItemIndex());
        };
    }
    // Goes through a separate TStringList and AddStrings, so the bulk path is tested beside single
    // Add calls.
    void fill(const std::vector<std::string>& names) {
        rtl::TStringList list;
        for (const auto& n : names) list.Add(n);
        combo->Items().AddStrings(list);
    }

    vcl::TComboBox* combo = nullptr;
    std::vector<std::int32_t> changes;  // ItemIndex as each OnChange saw it
};

TEST_F(ComboTest, CodeNeverFiresOnChange) {
    combo->Items().Add("one");
    combo->Items().Add("two");
    fill({"three", "four"});
    combo->SetItemIndex(2);
    combo->SetText("free text");
    // There are four items here, so index 7 is out of range and leaves no selection.
    combo->SetItemIndex(7);  // outside: no selection
    combo->Items().Clear();
    // None of Add, AddStrings, SetItemIndex, SetText or Clear fires OnChange. After Clear the
    // index is -1 and the text is empty.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
}

TEST_F(ComboTest, AddingItemsSelectsNothingAndKeepsTheText) {
    combo->SetText("(none)");
    // Adding items keeps the free text "(none)" even though no item is named so. SetItemIndex(1)
    // then shows "second", which came in through AddStrings.
    combo->Items().Add("first");
    fill({"second"});
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "(none)");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "second");
}

TEST_F(ComboTest, PickingFromTheListFiresOnChangeWithTheNewPosition) {
    fill({"a.exe", "b.exe", "c.exe"});
    combo->SetItemIndex(0);
    combo->Combo()->setFocus();
    // F4 opens the drop-down list of the focused box. The list view must be visible before the
    // arrow keys are sent to it.
    QTest::keyClick(combo->Combo(), Qt::Key_F4);
    QAbstractItemView* list = combo->Combo()->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(changes.empty()) << "moving through the open list is not a pick";
    QTest::keyClick(list, Qt::Key_Return);
    // Starting from 0, two Downs reach position 2, and only Return makes it a pick with a single
    // event.
    EXPECT_EQ(changes, std::vector<std::int32_t>({2}));
    EXPECT_EQ(combo->Text(), "c.exe");

    // On the closed box, Up moves from 2 to 1 and fires at once.
    QTest::keyClick(combo->Combo(), Qt::Key_Up);  // the arrow keys pick on a closed box too
    EXPECT_EQ(changes, std::vector<std::int32_t>({2, 1}));
}

// An edit fires OnChange only when the field, as its inline completion leaves it, names an item:
// exactly, or else as the only match ignoring the case of A to Z.
TEST_F(ComboTest, AnEditFiresOnChangeOnlyWhenTheCompletedTextNamesAnItem) {
    struct Case {
        const char* keys;
        std::vector<std::int32_t> changes;  // ItemIndex at each OnChange
        std::int32_t item_index;            // afterwards
    };
    const std::vector<Case> cases = {
        {"zq", {}, -1},           // no item begins so
        {"al", {0}, 0},           // completed to alpha.exe; the second key names it again: no second event
        {"BETA.EXE", {1}, 1},     // beta.exe alone, ignoring case
        {"gamma.exe", {3}, 3},    // exactly gamma.exe, though Gamma.exe matches ignoring case too
        {"GAMMA.EXE", {2}, -1},   // G completes to Gamma.exe itself; then two items match ignoring case
        {"alpha.exex", {0}, -1},  // named alpha.exe on the way, then nothing
    };
    // Gamma.exe at position 2 comes before gamma.exe at 3, and the GAMMA.EXE case depends on that
    // order.
    fill({"alpha.exe", "beta.exe", "Gamma.exe", "gamma.exe"});
    QLineEdit* edit = combo->Combo()->lineEdit();
    // Qt completes only in a field that has the focus, which needs an active window.
    edit->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(edit->window()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        changes.clear();
        // Each case starts with no selection and the whole field selected, so the first key
        // replaces the previous case's text.
        combo->SetItemIndex(-1);
        edit->setFocus();
        edit->selectAll();
        // Keys go one at a time, with the event loop run after each, so the completion and any
        // OnChange happen before the next key.
        for (const char* k = c.keys; *k != '\0'; ++k) {
            QTest::keyClicks(edit, QString(QChar(*k)));
            QApplication::processEvents();
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(combo->ItemIndex(), c.item_index);
        EXPECT_EQ(combo->Items().Count(), 4) << "typed text never becomes an item";
    }
    // After all the typing, setting the index by code still works.
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(ComboTest, EnterAcceptsACompletionThatFiredWithoutFiringAgain) {
    fill({"alpha.exe", "beta.exe"});
    QLineEdit* edit = combo->Combo()->lineEdit();
    // Qt completes only in a field that has the focus, which needs an active window.
    edit->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(edit->window()));
    edit->setFocus();
    edit->selectAll();
    // "b" completes to beta.exe and fires once with 1. Return then accepts that completion without
    // a second event.
    QTest::keyClicks(edit, "b");
    QApplication::processEvents();
    ASSERT_EQ(changes, std::vector<std::int32_t>({1}));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(changes, std::vector<std::int32_t>({1}));
    EXPECT_EQ(combo->Text(), "beta.exe");
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(ComboTest, ItemsKeepTheirExactBytes) {
    const std::string latin1 = "caf\xE9.exe";
    const std::string utf8 = "caf\xC3\xA9.exe";
    // The two names differ only in how the same word is encoded as bytes. Items and Text keep each
    // one byte for byte.
    fill({latin1, utf8});
    EXPECT_EQ(combo->Items().Strings(0), latin1);
    EXPECT_EQ(combo->Items().Strings(1), utf8);
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text(), latin1);
    // There are only two items, so index 2 raises.
    EXPECT_THROW(combo->Items().Strings(2), rtl::EStringListError);
}

TEST_F(ControlsTest, CheckBoxFiresOnClickForEveryChangeOfTheTick) {
    auto* box = make<vcl::TCheckBox>();
    box->SetCaption("tick");
    std::vector<bool> seen;
    box->OnClick = [&](rtl::TObject*) { seen.push_back(box->Checked()); };
    // Going from false to true fires once. The repeat call changes nothing and fires nothing.
    box->SetChecked(true);
    box->SetChecked(true);  // no change, no event
    // The click lands 6 pixels in at mid height, on the tick indicator. It unticks the box and
    // fires with false, and the last SetChecked(true) fires with true again.
    QTest::mouseClick(box->CheckWidget(), Qt::LeftButton, {}, QPoint(6, box->CheckWidget()->height() / 2));
    box->SetChecked(true);
    EXPECT_EQ(seen, std::vector<bool>({true, false, true}));
}

TEST_F(ControlsTest, CheckBoxEventSettingTheTickBackNestsOnce) {
    auto* box = make<vcl::TCheckBox>();
    box->SetChecked(true);
    int calls = 0;
    box->OnClick = [&](rtl::TObject*) {
        ++calls;
        if (!box->Checked()) box->SetChecked(true);
    };
    // Unticking fires once. The handler ticks the box again, which fires a second time, and
    // because Checked is then true the handler stops there: 2 calls, box ticked.
    box->SetChecked(false);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(box->Checked());
}

TEST_F(ControlsTest, ButtonClickRunsItsHandlerInsideTheGuard) {
    auto* button = make<vcl::TButton>();
    button->SetCaption("Go");
    int clicks = 0;
    // The handler throws after counting. The test expects the click to count once, the presenter
    // to record an Exception dialog with the thrown message, and the caption to stay "Go".
    button->OnClick = [&](rtl::TObject*) {
        ++clicks;
        throw rtl::EInOutError("handler failed");
    };
    QTest::mouseClick(button->PushButton(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    ASSERT_FALSE(presenter.Dialogs().empty());
    EXPECT_EQ(presenter.Last().kind, vcl::DialogKind::Exception);
    EXPECT_EQ(presenter.Last().text, "handler failed");
    EXPECT_EQ(button->PushButton()->text().toStdString(), "Go");
}

TEST_F(ControlsTest, LabelSizesToItsTextOnlyWithAutoSize) {
    auto* sized = make<vcl::TLabel>();
    sized->SetCaption("a fairly long caption for a label");
    // With AutoSize left at its default, the width follows the widget's size hint for the caption.
    EXPECT_EQ(sized->Width(), sized->LabelWidget()->sizeHint().width());

    auto* fixed = make<vcl::TLabel>();
    // With AutoSize off, the 300×13 bounds survive a long caption. The markup is shown as plain
    // text, and taCenter maps to AlignHCenter.
    fixed->SetAutoSize(false);
    fixed->SetAlignment(vcl::taCenter);
    fixed->SetBounds(0, 0, 300, 13);
    fixed->SetCaption("x <b>not bold</b>");
    EXPECT_EQ(fixed->Width(), 300);
    EXPECT_EQ(fixed->Height(), 13);
    EXPECT_EQ(fixed->LabelWidget()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(fixed->LabelWidget()->alignment() & Qt::AlignHCenter);
}

}  // namespace
}  // namespace tamarel_test
