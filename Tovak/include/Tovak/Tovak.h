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
// None keeps state, raises or reports. "Separator" below is the convention's directory separator
// ('/' on POSIX, '\' under the Windows convention; rtl/Convention.h).

// True for '0' to '9' only.
bool isdigit(char c);
// True for exactly tab, line feed, carriage return and blank; not for 0, 11 or 12.
bool isspace(char c);
// The negation of isspace: true for every other byte, 0 included.
bool ischar(char c);
// True for bytes 33 to 255 (the blank is not printable, 127 to 255 are).
bool isprint(char c);
// Upper-cases a to z in place; every other byte stays.
void makeupper(char& c);
// The text without any of the four isspace characters.
std::string despace(const std::string& text);
// Only the digits and the letters a-z, A-Z of the text, letters upper-cased; bytes 128-255 go.
std::string ualphan(const std::string& text);
// The text without the letters a to z; everything else stays.
std::string unlower(const std::string& text);
// The first run of non-blanks after leading blanks; only the blank (32) delimits; "" for none.
std::string getaword(const std::string& text);
// Removes every byte below 32 or above 126 in place; true when one went. A removal keeps at
// most 10000 characters behind it.
bool uncontrol(std::string& text);
// `count` blanks; "" for a count of 0 or less.
std::string spaces(std::int32_t count);
// Without its last two characters when the next-to-last is a carriage return; else unchanged.
std::string delineend(const std::string& text);
// delineend applied five times over: up to five trailing line ends go.
std::string unline(const std::string& text);
// The character at `position` (from 1); '\0' beyond the end and below 1.
char es(const std::string& text, std::int32_t position);
// The n-th character from the end (n = 1 the last) as a one-character text; a text holding
// '\0' when the text is shorter than n or n is below 1. Never the empty text.
std::string lastchar(const std::string& text, std::int32_t n);
// Position in `text` of the first `needle` lying wholly within the 255 characters from `start`;
// 0 when the needle is empty, start lies beyond the end, or there is none in that window.
std::int32_t ipos(const std::string& needle, std::int32_t start, const std::string& text);
// As ipos with a window of 5000 characters; note the order: start first, then the needle.
std::int32_t position(std::int32_t start, const std::string& needle, const std::string& text);
// Removes the character at `position` (1 or less: the first) keeping at most 255 characters
// behind it; a position beyond the end changes nothing.
void removecharacter(std::string& text, std::int32_t position);
// Inserts `c` before `position` (1 or less: in front; beyond the end: appended) keeping at most
// 10000 characters from there on.
void addcharacter(std::string& text, std::int32_t position, char c);
// Replaces every `old_char` in the text by `new_char`; the length stays.
void replacechar(char old_char, char new_char, std::string& text);
// At most 500 characters after the first comma; "" without a comma.
std::string commaoid(const std::string& text);
// With a colon in the text: the text becomes at most 500 characters after the first one and
// `number` what wyxStrToInt reads from it. Without a colon neither changes.
void colonoid(std::string& text, std::int32_t& number);
// The case-sensitive order (rtl::CompareStr) of the first n characters of each; 0 for n <= 0.
std::int32_t CompareStrN(const std::string& a, const std::string& b, std::int32_t n);
// As CompareStrN after upper-casing a to z on both sides (rtl::CompareText).
std::int32_t CompareTextN(const std::string& a, const std::string& b, std::int32_t n);
// True when the text is "DEFAULT" in any case of its letters; nothing is trimmed.
bool isdefault(const std::string& text);

// ---- Number text and safe formatting (numbers.cpp) ----
// The readers never fail or raise: they stop at the first byte they do not take and wrap
// silently at 32 bits.

// rtl::Format of the arguments; on any format error the five lines "Format() error in
// program!", "Error:", the error's message, "Format:", the format, joined by CR LF. Never raises:
// a width above 1048576 (1 MiB), in digits or through '*', counts as 1048576, so a text always
// comes back (formatint and formathex likewise).
std::string safe_format(const std::string& format, const rtl::FormatArgs& args);
// The value in decimal, right-aligned in `width` characters with every blank of the fill made
// '0' (so -5 in 4 gives "00-5"); wider values are not cut.
std::string formatint(std::int32_t value, std::int32_t width);
// As formatint in upper-case hex; a negative value as its eight two's-complement digits.
std::string formathex(std::int32_t value, std::int32_t width);
// The leading hex digits (0-9, A-F, a-f) read as a number; 0 for none; no prefix or sign.
std::int32_t hextoint(const std::string& text);
// With a leading '$': hextoint of at most 500 characters behind it; else wyxStrToInt.
std::int32_t hexoid(const std::string& text);
// Digits read in decimal, blanks skipped, any '-' anywhere before the end makes it negative;
// any other byte ends the number ("12-3" gives -123, "+5" gives 0).
std::int32_t wyxStrToInt(const std::string& text);
// wyxStrToInt of at most `count` characters from `position` (rtl::Copy's rules).
std::int32_t wyxi(const std::string& text, std::int32_t position, std::int32_t count);
// wyxStrToInt of at most 500 characters from the first digit; 0 without a digit.
std::int32_t firstnumber(const std::string& text);
// True for 0-9, A-F and a-f.
bool ishex(char c);
// True when every character passes ishex; true for "".
bool ishexString(const std::string& text);
// "true" or "false".
std::string boolstring(bool flag);
// Raises `value` to `low`, then lowers it to `high` (so with low > high it ends as high).
void intrange(std::int32_t low, std::int32_t high, std::int32_t& value);
// The same as intrange.
void longrange(std::int32_t low, std::int32_t high, std::int32_t& value);
// As intrange on unsigned 16-bit values.
void wordrange(std::uint16_t low, std::uint16_t high, std::uint16_t& value);
// The smaller of the two (signed).
std::int32_t lowest(std::int32_t a, std::int32_t b);
// Exchanges the two variables.
void switchint(std::int32_t& a, std::int32_t& b);
// Negates the flag in place.
void flip(bool& flag);

// ---- Quoting and command words (quoting.cpp) ----
// Quoting encloses a text in double quotes and writes a double quote inside it twice.

// Exported beside isbatch; no routine takes or returns it.
enum file_kind { BATCH_kind = 0, OTHER_kind = 1 };
// Drops a leading quote (keeping at most 10000 characters behind it) and a trailing one, then
// makes every run of adjacent quotes one; each removal keeps at most 255 characters behind it.
std::string unquote(const std::string& text);
// The first word of a command line without its quotes: a quoted word with doubled quotes made
// one, up to its closing quote or the end; else up to the first whitespace; "" when it begins
// with whitespace.
std::string quoteword(const std::string& text);
// The text in quotes with its quotes doubled; when only_when_needed, only if it holds a blank
// or begins with a quote, else unchanged. Each doubling keeps at most 10000 characters.
std::string quotate(const std::string& text, bool only_when_needed);
// Splits a command line: head gets the text through the end of its first comma-list item (a
// quoted item with its quotes), tail at most 5000 characters after that. Raises the string
// list's index error, head and tail unchanged, when the text holds no item.
void headtail(const std::string& text, std::string& head, std::string& tail);
// True when a file (not a directory) exists under unquote(text); wildcards match.
bool FileExists_unq(const std::string& text);
// True when the extension of unquote(text) is ".bat", or ".cmd" where os_isxp; case of a-z aside.
bool isbatch(const std::string& text);

// ---- Directories and program search (paths.cpp) ----
// A slashed directory name ends in one separator. A name "has a path" when it holds a
// separator (or, under the Windows convention, a colon).

// Removes one trailing separator, if any.
void deslash(std::string& text);
// Makes the text end in exactly the one separator it had or gains ("" becomes the separator).
void slash(std::string& text);
// The program file's directory, slashed; read once and kept until the library finishes.
std::string pgmdir();
// True when the text holds a separator or a drive colon; false for "".
bool haspath(const std::string& text);
// Puts pgmdir() in front of a non-empty name without a path; any other text stays.
void pgmdirize(std::string& text);
// pgmdirize on a copy, which is returned.
std::string fpgmdirize(std::string text);
// Enters the program's directory, at most once per run; when that fails it shows the error box
// "Unscheduled error: chdir(DIR) failed; sorry." and stays put. Never raises.
void fixdirectory();
// The name's file part cut before its first full stop ("C:\x.y\a.tar.gz" gives "a").
std::string extractname(const std::string& name);
// The current directory, slashed; the bare separator when it cannot be read.
std::string getCDslash();
// Puts getCDslash() in front of a non-empty name without a path; any other text stays.
void cwdize(std::string& text);
// The environment variable's value; "" when it is not set.
std::string WyxGetEnv(const std::string& name);
// A new list: the current directory ("." slashed) first, then each non-empty PATH entry in
// order, unquoted and slashed; duplicates stay. PATH is read afresh on every call.
std::unique_ptr<rtl::TStringList> pathlist();
// A name with a path that exists comes back as it is. Else the first file found trying each
// pathlist() directory, and in each the convention's program extensions (the name's own only,
// when it has one), quoted when needed (quotate); `verbose` shows it with infof. Found nowhere:
// the name unchanged, nothing shown.
std::string x_in_path(const std::string& name, bool verbose);
// False when the name (searched with x_in_path unless it exists) is a ".bat" or ".cmd" file in
// any case, true otherwise.
bool checkpath(const std::string& name, bool verbose);

// ---- Handle line I/O and tokenizer (handles.cpp, tokens.cpp) ----
// A handle is a file handle of win32/windows.h; a negative one means none.

// The short write inside hprintf; caught there, never seen by a caller.
class brokenprintf_exception : public rtl::EStreamError {
public:
    using rtl::EStreamError::EStreamError;
};

// The tokens of the last tokenate, numbered 1 to 30; every entry beyond `tokens` is empty.
class TokenArray {
public:
    static constexpr std::int32_t size = 30;
    // Entry i, 1 <= i <= size; throws std::out_of_range outside.
    std::string& operator[](std::int32_t i) { return entries_.at(slot(i)); }
    const std::string& operator[](std::int32_t i) const { return entries_.at(slot(i)); }
    // Empties every entry and releases its storage.
    void clear() {
        for (auto& e : entries_) std::string().swap(e);
    }

private:
    // Counted in 64 bits, so that the smallest entry number does not overflow.
    static std::size_t slot(std::int32_t i) { return static_cast<std::size_t>(std::int64_t{i} - 1); }
    std::array<std::string, size> entries_;
};

// Filled by tokenate only.
extern TokenArray tokenarray;
// How many entries of tokenarray the last tokenate filled, 0 to 30.
extern std::int32_t tokens;
// The last line tokenhget read, comment and empty lines included.
extern std::string tokenstr;
// Carriage return and line feed, for callers to append; the library never changes it.
extern std::string crlf;
// 0.0, for callers; the library never reads or changes it.
extern double dzero;

// Writes safe_format(format, args) in writes of at most 512 bytes: the total written, 0 for an
// empty text. A short or failed write shows an error box and gives that write's count (-1 when
// it failed outright). Never raises the library's or the rtl's exceptions.
std::int32_t hprintf(std::int32_t handle, const std::string& format, const rtl::FormatArgs& args = {});
// Reads one byte per call up to a carriage return (not kept), skipping line feeds, into `line`:
// true at the carriage return or after 500 characters; false at the end or on a read error,
// with what was read so far in `line`. Never reads ahead.
bool hgets(std::int32_t handle, std::string& line);
// Seeks to the start; false when the seek fails.
bool hrewind(std::int32_t handle);
// The current position (32-bit), or -1 when the seek fails.
std::int32_t htell(std::int32_t handle);
// Closes a handle of 0 or more; the variable is -1 afterwards in every case.
void hcloseif(std::int32_t& handle);
// Splits the text at whitespace into tokenarray and tokens; at most 30 tokens, the rest of the
// text dropped. No quoting.
void tokenate(const std::string& text);
// Reads lines with hgets into tokenstr, passing over empty ones and those with ';' first, and
// tokenates the first other: true; false at the end, the last tokens left as they were.
bool tokenhget(std::int32_t handle);

// ---- Messages, dialogs and UI helpers (dialogs.cpp) ----
// GUI thread only. The boxes are modal message dialogs with help context 0; formatted texts go
// through safe_format, so a wrong format shows its fallback text and never raises.

// The simple beep (MessageBeep(0xFFFF)).
void quickbeep();
// Help for `context`, with the hourglass meanwhile and the default cursor after; the help
// command's result.
bool contexthelp(std::int32_t context);
// Keyword help for the zero-terminated keyword, as contexthelp.
bool helpoid(const char* keyword);
// The screen's cursor becomes the hourglass.
void hglass();
// The screen's cursor becomes the default one.
void dcursor();
// Context help for the first windowed control of the form strictly containing the mouse: true
// when it has a help context and help was called; false otherwise, showing nothing.
bool findhelp(vcl::TForm* form);
// The screen's bits per pixel.
std::int32_t pixelbits();
// Asks the question with Yes and No; true only for Yes.
bool usure(const std::string& question);
// An error box with the formatted text and OK.
void errorf(const std::string& format, const rtl::FormatArgs& args = {});
// An information box with the formatted text and OK.
void infof(const std::string& format, const rtl::FormatArgs& args = {});
// usure of the formatted text.
bool usuref(const std::string& format, const rtl::FormatArgs& args = {});
// Selects the whole text of the edit box (start 0, then the length).
void editselect(vcl::TEdit* edit);
// The first selected item's index; 0 when none is selected, as when the first is.
std::int32_t firstselected(vcl::TListBox* box);
// The text's width and height in pixels in the font.
void fontsize(const std::string& text, vcl::TFont* font, std::int32_t& width, std::int32_t& height);
// The error box "Sorry; feature not implemented".
void notimpl();

// ---- String lists, timing and small utilities (lists.cpp, timing.cpp, named_mutex.cpp, os_version.cpp) ----
// GUI thread only; the countdown and the wait mark are shared by the whole program.

// An interval timer record, armed and tested by delayed; owned by the caller.
struct TICKTIME {
    std::int32_t interval;  // milliseconds, never less than 60 once armed
    std::int32_t start;     // the tick count when armed
};
// n > 0 arms the one countdown with n and gives false; n <= 0 ticks: true when the countdown
// reaches, or already was, 0.
bool hung(std::int32_t n);
// ms > 0 arms the record (at least 60 ms) and gives false; ms <= 0 gives true once the interval
// has passed (elapsed time computed with 32-bit wrap-around). Testing changes nothing.
bool delayed(TICKTIME& record, std::int32_t ms);
// Waits ms milliseconds (60 at the least, 10000 at the most) handling the window's messages;
// returns at once inside another mswait or for ms <= 0.
void mswait(std::int32_t ms);
// Opens or creates the named mutex and tries it without waiting: true only when another thread
// holds it. Otherwise the caller now owns it, and never releases it.
bool mutoid(const std::string& name);
// True on a system before major version 5, or when the version cannot be read.
bool os_isw9x();
// The negation of os_isw9x.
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
// A new empty unsorted list that raises on a duplicate once sorted.
std::unique_ptr<rtl::TStringList> wyx_slist();
// A new empty unsorted list that accepts duplicates.
std::unique_ptr<rtl::TStringList> wyx_slist_dups();
// rtl::CompareStr when case_sensitive, else rtl::CompareText.
std::int32_t stupid_compare(const std::string& a, const std::string& b, bool case_sensitive);
// Sorts the list (not stable) by stupid_compare, descending on request; a list marked sorted
// or holding fewer than two items stays as it is.
void stupid_string_sort(rtl::TStringList& list, bool descending, bool case_sensitive);
// The first index whose item equals the text (ignoring the case of a-z unless case_sensitive);
// -1 for none. Linear, even on a sorted list.
std::int32_t stupid_find(const rtl::TStringList& list, const std::string& text, bool case_sensitive);

// The library counts its start-up when the program starts; at program end, when the count
// returns to zero, its finish releases pgmdir's cache, tokenstr, tokenarray and crlf.

}  // namespace Tovak
