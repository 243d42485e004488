// Tovak: the in-house utility library. This header is its whole public face.
//
// Texts are byte strings (std::string, bytes 0..255, no locale); a zero byte inside a text is data.
// Positions in texts count from 1, list positions from 0. Integers are 32-bit signed; handles are
// 32-bit signed with -1 meaning none. Paths follow the host convention of rtl/Convention.h.
#pragma once

#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vcl {
class TEdit;
class TFont;
class TForm;
class TListBox;
}  // namespace vcl

namespace Tovak {

// ---- Text and character helpers (text.cpp) ----
// Whitespace is exactly tab, line feed, carriage return and blank.
bool isdigit(char c);
bool isspace(char c);
bool ischar(char c);
bool isprint(char c);
void makeupper(char& c);
std::string despace(const std::string& text);
std::string ualphan(const std::string& text);
std::string unlower(const std::string& text);
std::string getaword(const std::string& text);
bool uncontrol(std::string& text);
std::string spaces(std::int32_t count);
std::string delineend(const std::string& text);
std::string unline(const std::string& text);
char es(const std::string& text, std::int32_t position);
std::string lastchar(const std::string& text, std::int32_t n);
std::int32_t ipos(const std::string& needle, std::int32_t start, const std::string& text);
std::int32_t position(std::int32_t start, const std::string& needle, const std::string& text);
void removecharacter(std::string& text, std::int32_t position);
void addcharacter(std::string& text, std::int32_t position, char c);
void replacechar(char old_char, char new_char, std::string& text);
std::string commaoid(const std::string& text);
void colonoid(std::string& text, std::int32_t& number);
std::int32_t CompareStrN(const std::string& a, const std::string& b, std::int32_t n);
std::int32_t CompareTextN(const std::string& a, const std::string& b, std::int32_t n);
bool isdefault(const std::string& text);

// ---- Number text and safe formatting (numbers.cpp) ----
// Formats through rtl::Format; a format error becomes a five-line fallback text, never an exception.
// A width above 1048576 (1 MiB), in digits or through '*', counts as 1048576, so a text always
// comes back; formatint and formathex likewise.
std::string safe_format(const std::string& format, const rtl::FormatArgs& args);
std::string formatint(std::int32_t value, std::int32_t width);
std::string formathex(std::int32_t value, std::int32_t width);
std::int32_t hextoint(const std::string& text);
std::int32_t hexoid(const std::string& text);
std::int32_t wyxStrToInt(const std::string& text);
std::int32_t wyxi(const std::string& text, std::int32_t position, std::int32_t count);
std::int32_t firstnumber(const std::string& text);
bool ishex(char c);
bool ishexString(const std::string& text);
std::string boolstring(bool flag);
void intrange(std::int32_t low, std::int32_t high, std::int32_t& value);
void longrange(std::int32_t low, std::int32_t high, std::int32_t& value);
void wordrange(std::uint16_t low, std::uint16_t high, std::uint16_t& value);
std::int32_t lowest(std::int32_t a, std::int32_t b);
void switchint(std::int32_t& a, std::int32_t& b);
void flip(bool& flag);

// ---- Quoting and command words (quoting.cpp) ----
enum file_kind { BATCH_kind = 0, OTHER_kind = 1 };
std::string unquote(const std::string& text);
std::string quoteword(const std::string& text);
std::string quotate(const std::string& text, bool only_when_needed);
// Raises the string list's index error when the text holds no item.
void headtail(const std::string& text, std::string& head, std::string& tail);
bool FileExists_unq(const std::string& text);
bool isbatch(const std::string& text);

// ---- Directories and program search (paths.cpp) ----
void deslash(std::string& text);
void slash(std::string& text);
std::string pgmdir();
bool haspath(const std::string& text);
void pgmdirize(std::string& text);
std::string fpgmdirize(std::string text);
void fixdirectory();
std::string extractname(const std::string& name);
std::string getCDslash();
void cwdize(std::string& text);
std::string WyxGetEnv(const std::string& name);
std::unique_ptr<rtl::TStringList> pathlist();
std::string x_in_path(const std::string& name, bool verbose);
bool checkpath(const std::string& name, bool verbose);

// ---- Handle line I/O and tokenizer (handles.cpp, tokens.cpp) ----
// Raised and caught inside hprintf only.
class brokenprintf_exception : public rtl::EStreamError {
public:
    using rtl::EStreamError::EStreamError;
};

// The tokens of the last tokenate, numbered 1 to 30.
class TokenArray {
public:
    static constexpr std::int32_t size = 30;
    // An entry outside 1 to 30 raises std::out_of_range.
    std::string& operator[](std::int32_t i) { return entries_.at(slot(i)); }
    const std::string& operator[](std::int32_t i) const { return entries_.at(slot(i)); }
    void clear() {
        for (auto& e : entries_) std::string().swap(e);
    }

private:
    // Counted in 64 bits, so that the smallest entry number does not overflow.
    static std::size_t slot(std::int32_t i) { return static_cast<std::size_t>(std::int64_t{i} - 1); }
    std::array<std::string, size> entries_;
};

extern TokenArray tokenarray;
extern std::int32_t tokens;
extern std::string tokenstr;
extern std::string crlf;
extern double dzero;

std::int32_t hprintf(std::int32_t handle, const std::string& format, const rtl::FormatArgs& args = {});
bool hgets(std::int32_t handle, std::string& line);
bool hrewind(std::int32_t handle);
std::int32_t htell(std::int32_t handle);
void hcloseif(std::int32_t& handle);
void tokenate(const std::string& text);
bool tokenhget(std::int32_t handle);

// ---- Messages, dialogs and UI helpers (dialogs.cpp) ----
void quickbeep();
bool contexthelp(std::int32_t context);
bool helpoid(const char* keyword);
void hglass();
void dcursor();
bool findhelp(vcl::TForm* form);
std::int32_t pixelbits();
bool usure(const std::string& question);
void errorf(const std::string& format, const rtl::FormatArgs& args = {});
void infof(const std::string& format, const rtl::FormatArgs& args = {});
bool usuref(const std::string& format, const rtl::FormatArgs& args = {});
void editselect(vcl::TEdit* edit);
std::int32_t firstselected(vcl::TListBox* box);
void fontsize(const std::string& text, vcl::TFont* font, std::int32_t& width, std::int32_t& height);
void notimpl();

// ---- String lists, timing and small utilities (lists.cpp, timing.cpp) ----
struct TICKTIME {
    std::int32_t interval;
    std::int32_t start;
};
bool hung(std::int32_t n);
bool delayed(TICKTIME& record, std::int32_t ms);
void mswait(std::int32_t ms);
bool mutoid(const std::string& name);
bool os_isw9x();
bool os_isxp();
// Frees the object the variable refers to (if any) and makes it refer to none.
template <typename T>
void nfree(T*& object) {
    delete object;
    object = nullptr;
}
template <typename T>
void nfree(std::unique_ptr<T>& object) {
    object.reset();
}
std::unique_ptr<rtl::TStringList> wyx_slist();
std::unique_ptr<rtl::TStringList> wyx_slist_dups();
std::int32_t stupid_compare(const std::string& a, const std::string& b, bool case_sensitive);
void stupid_string_sort(rtl::TStringList& list, bool descending, bool case_sensitive);
std::int32_t stupid_find(const rtl::TStringList& list, const std::string& text, bool case_sensitive);

// ---- Start-up and finish (library.cpp) ----
// The library counts its start-up when the program starts; at program end, when the count
// returns to zero, the finish releases the library's texts.
namespace detail {
int startup_count();  // for tests
}  // namespace detail

}  // namespace Tovak
