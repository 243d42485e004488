// Tamarel: browses a directory of example programs, runs them and shows their output.
#include "morla1/CommandLine.h"
#include "morla1/Form1.h"

#include "vcl/Application.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Options are answered before any application object exists: they need no display.
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), DisplayAvailable());
    if (line.action == CommandAction::run) return RunListedExample(line, stdout, stderr);
    if (line.action != CommandAction::window) return AnswerCommandLine(line, stdout, stderr);
    try {
        vcl::Application.Initialize();
        vcl::Application.SetIcon(":/tamarel.svg");
        vcl::Application.SetDesktopEntry(TAMAREL_APP_ID);
        vcl::Application.CreateForm(Form1);
        vcl::Application.Run();
    } catch (const std::exception& e) {
        vcl::Application.ShowException(e);
    }
    return 0;
}
