// The real window in temporary example folders, driven with Qt events, with scripted dialogs.
#pragma once
#include "morla1/Form1.h"
#include "vcl/Dialogs.h"

#include "test_support/current_dir_scope.h"
#include "test_support/env_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamarel_test {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// A program named like an example: a shell script with its run bit.
void write_example(const fs::path& file, const std::string& script);
// The real filter, where the interpreter finds it first.
void add_nulstrip(const fs::path& dir);
// The run helper, in the folder the browser takes for its program folder.
void add_run_helper(const fs::path& dir);
// A compiled example of the test build (tests/run_examples), copied in as `name`.
void add_compiled_example(const fs::path& dir, const std::string& built, const std::string& name);

// Records what the memo held each time a message box came up.
class RecordingPresenter : public vcl::ScriptedPresenter {
public:
    vcl::TModalResult ShowMessageDialog(const vcl::MessageRequest& request) override;
    std::vector<std::string> memo_at_dialog;
};

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the window's program directory at the example folder and enters it, as start-up
    // does for the folder of the program file.
    void use_examples();
    // Picks the entry at `position` as a user does: open the list, arrow keys, Enter.
    void pick(int position);
    int position_of(const std::string& name) const;
    // Types `keys` into the selector's field as a user does, one key press at a time, the focus
    // on the selector; then presses `key` there.
    void type_in_selector(const std::string& keys);
    void press_in_selector(int key);
    void click_source_button();
    // Makes the window the active one, as the window system does for a user's window: its
    // shortcut keys work only then.
    void activate_window();
    void click_check_box();

    std::vector<std::string> items() const;
    std::vector<std::string> memo_lines() const;
    std::string excuse() const { return Form1->Label_Excuse->Caption(); }
    // Dialogs shown of one kind, in order.
    std::vector<vcl::ScriptedPresenter::Shown> dialogs(vcl::DialogKind kind) const;

    void set_comspec(const std::string& value);

    TempDir start;     // the current directory when the window is created
    TempDir examples;  // the example folder
    RecordingPresenter presenter;

private:
    std::optional<vcl::PresenterScope> scope_;
    test_support::CurrentDirScope saved_cwd_;
    test_support::EnvScope comspec_{"COMSPEC"};
};

}  // namespace tamarel_test
