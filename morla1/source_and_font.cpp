// The source button (show the example's source, then run it again) and the memo's font.
#include "morla1/Form1.h"

#include "rtl/FileName.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "vcl/Application.h"

#include <string>

void TForm1::Button_SrcClick(rtl::TObject*) {
    const std::string name = selected_name();
    // With the execute caption, a click runs the example again; the caption returns to source only
    // when the run showed its output.
    if (!source_button_shows_source()) {
        if (run_example(name)) Button_Src->SetCaption(source_caption);
        return;
    }
    set_excuse("");
    // Case is ignored, so "DEMO.EXE" also looks for "DEMO.cpp".
    if (!rtl::SameText(rtl::ExtractFileExt(name), ".exe")) {
        vcl::Application.MessageBox("Select an exe in the list box!", "oops", vcl::MB_OK);
        return;
    }
    const std::string source = rtl::ChangeFileExt(name, ".cpp");
    if (!file_present(source.c_str())) {
        vcl::Application.MessageBox(source + " doesn't exist", "sorry", vcl::MB_OK);
        return;
    }
    Memo1->Lines().LoadFromFile(source);
    // The strip still holds the last run's error output, which does not belong to the source.
    Memo1->ErrorStrip().Clear();
    Memo1->SetSyntax(vcl::msCpp);
    set_excuse(rtl::Format("source %s", {source}));
    Button_Src->SetCaption(execute_caption);
}

void TForm1::Font_buttonClick(rtl::TObject*) {
    // The dialog opens on the memo's current font; a cancelled dialog changes nothing.
    FontDialog->Font().Assign(Memo1->Font());
    if (FontDialog->Execute()) Memo1->Font().Assign(FontDialog->Font());
}
