// Start-up: the two directories the browser knows, entering one, listing its examples.
#include "morla1/Form1.h"

#include "rtl/Directory.h"
#include "rtl/FileName.h"
#include "win32/windows.h"

#include <vector>

std::string start_directory;
std::string program_directory;

void TForm1::FormCreate(rtl::TObject*) {
    start_directory = rtl::GetCurrentDir();
    std::vector<char> module(win32::MAX_PATH + 1, '\0');
    win32::GetModuleFileNameA(nullptr, module.data(), static_cast<win32::DWORD>(module.size()));
    program_directory = rtl::ExtractFilePath(module.data());
    EnterDirectory();
    FillExampleList();
}
