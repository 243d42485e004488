// Start-up: the two directories the browser knows, entering one, listing its examples.
#include "morla1/Form1.h"

#include "rtl/Directory.h"
#include "rtl/FileName.h"
#include "rtl/Program.h"

void TForm1::FormCreate(rtl::TObject*) {
    start_directory = rtl::GetCurrentDir();
    // The program's own file, however long its name: a cut name would enter the wrong folder.
    program_directory = rtl::ExtractFilePath(rtl::ProgramFileName());
    EnterDirectory();
    FillExampleList();
}
