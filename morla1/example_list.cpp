// The selector's list: the example programs of the current directory, sorted.
#include "morla1/Form1.h"

#include "rtl/DirSearch.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

#include <array>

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

void TForm1::FillExampleList() {
    rtl::TStringList names;
    {
        rtl::DirSearch search("*.exe");
        for (rtl::TSearchRec found; search.Next(found);)
            if (!skipped(found.Name)) names.Add(found.Name);
    }
    names.Sort();
    ComboBox1->Items().Clear();
    ComboBox1->Items().AddStrings(names);
    // From code: no example runs, and the memo keeps what it shows.
    ComboBox1->SetItemIndex(0);
}
