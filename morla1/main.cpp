// Tamarel: browses a directory of example programs, runs them and shows their output.
#include "morla1/Form1.h"

#include "vcl/Application.h"

#include <exception>

int main() {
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
