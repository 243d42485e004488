// The check box that switches between the program's directory and the start-up directory.
#include "morla1/Form1.h"

#include "Tovak/Tovak.h"

void TForm1::CheckBox_directoryClick(rtl::TObject*) {
    // Ticking the box again below fires this handler once more; that call has nothing to do.
    if (in_directory_click) return;
    in_directory_click = true;
    // Cleared however the handler ends: an exception must not leave the box dead for good.
    struct Reset {
        ~Reset() { in_directory_click = false; }
    } reset;
    if (CheckBox_directory->Checked()) {
        EnterDirectory();
        FillExampleList();
    } else if (Tovak::usuref("You sure \"%s\" contains appropriate files? Go ahead?", {start_directory.c_str()})) {
        EnterDirectory();
        FillExampleList();
    } else {
        CheckBox_directory->SetChecked(true);
    }
}
