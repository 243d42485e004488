// The list follows the folder: F5 reads it again, and programs written into it appear by themselves
// once whole; neither runs anything or touches the memo and the label.
#include "browser_fixture.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Names = std::vector<std::string>;

class RefreshTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        for (const char* name : {"!0.exe", "!1.exe", "b.exe", "d.exe"})
            write_example(examples.path() / name, "touch ran");
        use_examples();
        Form1->ComboBox1->SetItemIndex(position_of("d.exe"));
        Form1->Memo1->SetText("shown before\n");
        set_excuse("label before");
    }
    // Handles events until `done` holds, for at most ten seconds.
    static bool wait_until(const std::function<bool()>& done) {
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(10);
        }
        return true;
    }
    // Nothing ran, and the window shows what it showed.
    void expect_left_alone() {
        EXPECT_FALSE(fs::exists(examples.path() / "ran"));
        EXPECT_EQ(memo_lines(), Names({"shown before"}));
        EXPECT_EQ(excuse(), "label before");
        EXPECT_TRUE(presenter.Dialogs().empty());
    }
    // Anywhere in the window: in the memo, or in the selector's field.
    void press_f5(QWidget* focus) {
        activate_window();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F5);
        QApplication::processEvents();
    }
};

TEST_F(RefreshTest, F5ReadsTheFolderAgainAndKeepsTheSelectedName) {
    write_example(examples.path() / "a.exe", "touch ran");
    write_file(examples.path() / "c.exe", "not runnable, listed all the same");
    fs::remove(examples.path() / "b.exe");
    fs::create_symlink(examples.path() / "missing", examples.path() / "dangling.exe");
    press_f5(Form1->Memo1->Editor());
    EXPECT_EQ(items(), Names({"!0.exe", "!1.exe", "a.exe", "c.exe", "d.exe"}));
    EXPECT_EQ(selected_name(), "d.exe");
    EXPECT_EQ(Form1->ComboBox1->Text(), "d.exe");
    expect_left_alone();

    // The selected name gone: nothing is selected.
    fs::remove(examples.path() / "d.exe");
    press_f5(Form1->ComboBox1->Combo());
    EXPECT_EQ(items(), Names({"!0.exe", "!1.exe", "a.exe", "c.exe"}));
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
    expect_left_alone();
}

TEST_F(RefreshTest, TheSelectorsContextMenuRefreshesToo) {
    write_example(examples.path() / "c.exe", "touch ran");
    QComboBox* combo = Form1->ComboBox1->Combo();
    QLineEdit* field = combo->lineEdit();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    QAction* refresh = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Refresh list") refresh = action;
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut().toString(), "F5");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(refresh).center());
    EXPECT_TRUE(wait_until([&] { return items().size() == 5; }));
    EXPECT_EQ(items(), Names({"!0.exe", "!1.exe", "b.exe", "c.exe", "d.exe"}));
    EXPECT_EQ(selected_name(), "d.exe");
    expect_left_alone();
}

TEST_F(RefreshTest, AProgramWrittenIntoTheFolderAppearsOnceWholeAndRunnable) {
    // Made as a linker makes it: written without the run bit, which comes last. A whole program
    // beside it shows when the list has been read again.
    write_file(examples.path() / "c.exe", "#!/bin/sh\ntouch ran\n");
    write_file(examples.path() / "notes.txt", "not a program");
    write_example(examples.path() / "s.exe", "touch ran");
    ASSERT_TRUE(wait_until([&] { return items().size() == 5; }));
    EXPECT_EQ(items(), Names({"!0.exe", "!1.exe", "b.exe", "d.exe", "s.exe"})) << "c.exe may not be run yet";
    fs::permissions(examples.path() / "c.exe", fs::perms::owner_exec, fs::perm_options::add);
    ASSERT_TRUE(wait_until([&] { return items().size() == 6; }));
    EXPECT_EQ(items(), Names({"!0.exe", "!1.exe", "b.exe", "c.exe", "d.exe", "s.exe"}));
    EXPECT_EQ(selected_name(), "d.exe");

    // Open for writing, it waits; its writer's close lets it in. A removed one goes.
    const std::string half = (examples.path() / "e.exe").string();
    const int fd = ::open(half.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "#!/bin/sh\n", 10), 10);
    fs::remove(examples.path() / "b.exe");
    ASSERT_TRUE(wait_until([&] { return items().size() == 5; }));
    EXPECT_EQ(items(), Names({"!0.exe", "!1.exe", "c.exe", "d.exe", "s.exe"})) << "e.exe is still being written";
    ::close(fd);
    ASSERT_TRUE(wait_until([&] { return items().size() == 6; }));
    EXPECT_EQ(items(), Names({"!0.exe", "!1.exe", "c.exe", "d.exe", "e.exe", "s.exe"}));
    EXPECT_EQ(selected_name(), "d.exe");
    expect_left_alone();
}

TEST_F(RefreshTest, OnlyProgramNamesWakeTheWatchNotTheCaptureFileOfARun) {
    // A run that writes its capture file for a while, and other files beside it.
    write_example(examples.path() / "chatty.exe",
                  "for i in $(seq 50); do echo line $i; done; echo x > notes.txt; echo y > .hidden.exe; "
                  "echo z > other.exe.bak");
    Form1->ExampleWatch->OnChange = [&](rtl::TObject*) {};  // nothing read again meanwhile
    ASSERT_TRUE(wait_until([&] { return !Form1->ExampleWatch->ChangedNames().empty(); }));
    EXPECT_EQ(Form1->ExampleWatch->ChangedNames(), Names({"chatty.exe"}));

    std::vector<Names> told;
    Form1->ExampleWatch->OnChange = [&](rtl::TObject*) { told.push_back(Form1->ExampleWatch->ChangedNames()); };
    Form1->FillExampleList();
    pick(position_of("chatty.exe"));
    ASSERT_EQ(excuse(), "output of chatty.exe");
    // A program written last, so that the watch has told of everything before it.
    write_example(examples.path() / "Z.EXE", "true");
    ASSERT_TRUE(wait_until([&] { return !told.empty(); }));
    QTest::qWait(2 * vcl::TFolderWatch::SettleMs);
    // Its making and its run bit may come as one change or as two on a busy machine.
    for (const Names& names : told) EXPECT_EQ(names, Names({"Z.EXE"})) << "Std~ and the other names told of nothing";
}

}  // namespace
}  // namespace tamarel_test
