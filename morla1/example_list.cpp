// The selector's list: the example programs of the current directory, sorted, and kept up to date.
#include "morla1/Form1.h"

#include "rtl/DirSearch.h"
#include "rtl/Directory.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

#include <array>
#include <set>
#include <string>

namespace {

// The browser itself and programs of the same family that are not examples.
constexpr std::array<const char*, 7> skip_list{"tamarel.exe", "numbo.exe",  "lexor.exe", "flowit.exe",
                                               "chekko.exe",  "tradlo.exe", "textel.exe"};

bool skipped(const std::string& name) {
    for (const char* skip : skip_list)
        if (rtl::SameText(name, skip)) return true;
    return false;
}

}  // namespace

void example_names(rtl::TStringList& names) {
    names.Clear();
    {
        rtl::DirSearch search("*.exe");
        for (rtl::TSearchRec found; search.Next(found);)
            if (!skipped(found.Name)) names.Add(found.Name);
    }
    names.Sort();
}

void TForm1::FillExampleList() {
    rtl::TStringList names;
    example_names(names);
    ComboBox1->Items().Clear();
    ComboBox1->Items().AddStrings(names);
    // From code: no example runs, and the memo keeps what it shows.
    ComboBox1->SetItemIndex(0);
    ExampleWatch->Watch(rtl::GetCurrentDir(), ".exe");
}

void TForm1::RefreshExampleList(bool whole_programs_only) {
    rtl::TStringList found;
    example_names(found);
    std::set<std::string> listed;
    for (std::int32_t i = 0; i < ComboBox1->Items().Count(); ++i) listed.insert(ComboBox1->Items().Strings(i));
    rtl::TStringList names;
    for (std::int32_t i = 0; i < found.Count(); ++i) {
        const std::string& name = found.Strings(i);
        // A program a compiler is still writing would fail to run, or run half made.
        if (whole_programs_only && listed.count(name) == 0 && !ExampleWatch->WholeProgram(name)) continue;
        names.Add(name);
    }
    // Unchanged: the selector, and a list the user has open, stay as they are.
    bool same = names.Count() == ComboBox1->Items().Count();
    for (std::int32_t i = 0; same && i < names.Count(); ++i) same = names.Strings(i) == ComboBox1->Items().Strings(i);
    if (!same) ComboBox1->ReplaceItems(names);
}

void TForm1::Action_RefreshExecute(rtl::TObject*) { RefreshExampleList(false); }

void TForm1::ExampleWatchChange(rtl::TObject*) { RefreshExampleList(true); }
