/*
 * Builds throwaway example folders and drives the real TForm1 through Qt key and mouse events,
 * with message boxes answered by a scripted presenter. Folder helpers write shell-script examples
 * with their mode set, link in the build's filter and run helper, and copy in compiled examples.
 * SetUp installs the recording presenter, clears COMSPEC, links the tools into the example folder,
 * and moves to the start folder. It then creates, shows and runs DoCreate on the global Form1.
 * TearDown deletes the form before the presenter scope goes. A test calls use_examples first, then
 * picks, types, clicks, and reads the combo items, memo lines, excuse label and recorded dialogs.
 */
#include "browser_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace tamarel_test {

void write_example(const fs::path& file, const std::string& script) {
    write_file(file, "#!/bin/sh\n" + script + "\n");
    // A plain mask replaces the whole mode: owner rwx, group r-x, nothing for others, so the owner
    // can run the script through its "#!/bin/sh" line.
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A symlink, so the folder runs the build's own binary; create_symlink throws if the name already
// exists, so a folder gets this once unless the link is removed first.
void add_nulstrip(const fs::path& dir) { fs::create_symlink(fs::path(TAMAREL_BIN_DIR) / "nulstrip", dir / "nulstrip"); }

void add_run_helper(const fs::path& dir) {
    fs::create_symlink(fs::path(TAMAREL_BIN_DIR) / "tamarel-run", dir / "tamarel-run");
}

// The source is `built` plus ".exe" in RUN_EXAMPLES_DIR; copy_file with default options throws if
// `dir / name` already exists.
void add_compiled_example(const fs::path& dir, const std::string& built, const std::string& name) {
    fs::copy_file(fs::path(RUN_EXAMPLES_DIR) / (built + ".exe"), dir / name);
}

// The memo text is taken before the scripted answer is given, so entry k shows what the memo held
// while the k-th message box was up; with no form an empty string keeps the entries in step with
// the dialogs.
vcl::TModalResult RecordingPresenter::ShowMessageDialog(const vcl::MessageRequest& request) {
    memo_at_dialog.push_back(Form1 ? Form1->Memo1->Text() : std::string());
    return ScriptedPresenter::ShowMessageDialog(request);
}

void BrowserTest::SetUp() {
    // The presenter scope comes first, so any dialog raised while the form is created or started
    // already reaches the scripted presenter.
    scope_.emplace(presenter);
    comspec_.unset();
    add_nulstrip(examples.path());
    add_run_helper(examples.path());

    // The window is created with `start` as its current directory, which is apart from the example
    // folder.
    fs::current_path(start.path());
    Form1 = new TForm1(nullptr);
    Form1->Show();
    Form1->DoCreate();
}

void BrowserTest::TearDown() {
    // The form goes before reset_unit_state and before the presenter scope, so anything it shows
    // while being destroyed still reaches the scripted presenter.
    delete Form1;
    Form1 = nullptr;
    reset_unit_state();
    scope_.reset();
    // The current directory and COMSPEC come back as the fixture ends.
}

void BrowserTest::use_examples() {
    // Given with a trailing slash, e.g. "/tmp/abc/"; EnterDirectory then FillExampleList refill
    // the combo from that folder.
    program_directory = examples.str() + "/";
    Form1->EnterDirectory();
    Form1->FillExampleList();
}

// F4 opens the combo's list, then the arrow keys walk from the current row to `position`: from row
// 0 to position 2 that is two Down presses and Return. The ASSERT returns from the method at once
// if the list did not open.
void BrowserTest::pick(int position) {
    QComboBox* combo = Form1->ComboBox1->Combo();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible()) << "the drop-down list did not open";
    int row = list->currentIndex().row();
    for (; row < position; ++row) QTest::keyClick(list, Qt::Key_Down);
    for (; row > position; --row) QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
}

// Returns the first index whose name matches exactly; on a miss it records a non-fatal failure and
// returns -1, so the test goes on.
int BrowserTest::position_of(const std::string& name) const {
    const std::vector<std::string> names = items();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << name << " is not listed";
    return -1;
}

void BrowserTest::type_in_selector(const std::string& keys) {
    QComboBox* combo = Form1->ComboBox1->Combo();
    combo->setFocus();
    // One key per character, with events processed in between, so the selector handles each press
    // before the next arrives.
    for (const char key : keys) {
        QTest::keyClicks(combo, QString(QChar(key)));
        QApplication::processEvents();
    }
}

void BrowserTest::press_in_selector(int key) {
    QComboBox* combo = Form1->ComboBox1->Combo();
    combo->setFocus();
    // Takes an int so callers can pass a Qt::Key value directly; processing events afterwards lets
    // the result show before the test reads it.
    QTest::keyClick(combo, static_cast<Qt::Key>(key));
    QApplication::processEvents();
}

void BrowserTest::activate_window() {
    QWidget* window = Form1->Widget();
    // The offscreen platform leaves a closed drop-down list the active window while the window
    // system's focus is back on the form: another window in between puts both right.
    QWidget other;
    // The detour runs only when the form is not already active; the temporary widget is destroyed
    // when the method returns.
    if (QApplication::activeWindow() != window) {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(QApplication::activeWindow(), window);
}

void BrowserTest::click_source_button() {
    QPushButton* button = Form1->Button_Src->PushButton();
    // An ASSERT here ends the method, so a hidden button is never clicked and the test fails
    // instead.
    ASSERT_TRUE(button->isVisible()) << "a hidden button cannot be clicked";
    QTest::mouseClick(button, Qt::LeftButton);
}

void BrowserTest::click_check_box() {
    QCheckBox* box = Form1->CheckBox_directory->CheckWidget();
    // On the tick mark itself: the box is wider than its caption.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

std::vector<std::string> BrowserTest::items() const {
    std::vector<std::string> names;
    // Count is read on every pass, and names keep the combo's order, so an index here is the
    // position that pick expects.
    for (std::int32_t i = 0; i < Form1->ComboBox1->Items().Count(); ++i)
        names.push_back(Form1->ComboBox1->Items().Strings(i));
    return names;
}

std::vector<std::string> BrowserTest::memo_lines() const {
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < Form1->Memo1->Lines().Count(); ++i) lines.push_back(Form1->Memo1->Lines().Strings(i));
    return lines;
}

// Keeps the presenter's record order and drops other kinds.
std::vector<vcl::ScriptedPresenter::Shown> BrowserTest::dialogs(vcl::DialogKind kind) const {
    std::vector<vcl::ScriptedPresenter::Shown> found;
    for (const auto& shown : presenter.Dialogs())
        if (shown.kind == kind) found.push_back(shown);
    return found;
}

// comspec_ puts COMSPEC back when the fixture ends, whatever the test set.
void BrowserTest::set_comspec(const std::string& value) { comspec_.set(value); }

}  // namespace tamarel_test
