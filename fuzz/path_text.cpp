// The path routines that only look at text, under both conventions: trailing separators,
// the path test, the bare name, the extension, and the file-name splits beneath them.
#include "Tovak/Tovak.h"
#include "fuzz_input.h"

#include "rtl/Convention.h"
#include "rtl/FileName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const bool windows = input.flag();
    const std::string text = input.rest();
    // Every rtl and Tovak call below runs under the convention chosen by the first input bit.
    rtl::ConventionScope scope(windows ? rtl::PathConvention::Windows : rtl::PathConvention::Posix);
    const char separator = windows ? '\\' : '/';
    // Under Windows a drive colon also counts as a delimiter, so "C:a" counts as having a path.
    const auto delimiter = [&](char c) { return c == separator || (windows && c == ':'); };

    std::string without = text;
    Tovak::deslash(without);
    const bool ended = !text.empty() && text.back() == separator;
    // deslash drops at most one trailing separator: "a//" becomes "a/".
    FUZZ_CHECK(without == (ended ? text.substr(0, text.size() - 1) : text));
    std::string with = text;
    Tovak::slash(with);
    // slash appends one separator to the deslashed form, so "a" and "a/" both give "a/", and
    // applying it again changes nothing.
    FUZZ_CHECK(with == without + separator);
    std::string again = with;
    Tovak::slash(again);
    FUZZ_CHECK(again == with);

    bool any = false;
    for (const char c : text) any = any || delimiter(c);
    FUZZ_CHECK(Tovak::haspath(text) == any);

    // The file name is what follows the last delimiter. extractname cuts it at the first dot,
    // while the extension starts at the last dot: "x/a.b.c" gives "a" and ".c".
    const std::size_t last = text.find_last_of(windows ? std::string("\\:") : std::string(1, separator));
    const std::string file_name = last == std::string::npos ? text : text.substr(last + 1);
    FUZZ_CHECK(rtl::ExtractFileName(text) == file_name);
    FUZZ_CHECK(rtl::ExtractFilePath(text) + file_name == text);
    FUZZ_CHECK(Tovak::extractname(text) == file_name.substr(0, file_name.find('.')));
    const std::size_t dot = file_name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : file_name.substr(dot);
    FUZZ_CHECK(rtl::ExtractFileExt(text) == extension);
    // Only the extension is replaced, or ".x" is appended when there is none.
    FUZZ_CHECK(rtl::ChangeFileExt(text, ".x") == text.substr(0, text.size() - extension.size()) + ".x");
    return 0;
}
