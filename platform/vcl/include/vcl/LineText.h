// Bytes of a text shown line by line: a line that is valid UTF-8 shows as UTF-8, any other line as
// Latin-1, so that one odd line garbles only itself and every byte still shows. A very long line
// shows only its beginning, followed by a marker; the bytes after it are kept beside the view.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// CR LF, a lone LF and a lone CR each end a line.
struct ShownLines {
    // The text as UTF-8, line ends kept as they came; empty when `bytes` were valid UTF-8 already
    // and can be shown as they are (`converted` false).
    std::string utf8;
    bool converted = false;
    // The numbers of the lines shown as Latin-1, ascending, counted from `first_line`.
    std::vector<std::int32_t> latin1_lines;
};

ShownLines ShowLines(std::string_view bytes, std::int32_t first_line = 0);

// The bytes of one line shown as Latin-1, back from their UTF-8.
std::string Latin1FromShown(std::string_view utf8);
// Latin-1 bytes as UTF-8, appended to `out`.
void AppendLatin1AsUtf8(std::string_view bytes, std::string& out);

// A line longer than this shows only its first LineCutBytes bytes (fewer when that would split a
// UTF-8 character), then LineCutMarker. Laying out a line costs time in proportion to its length,
// and a line of megabytes would hold up the window for seconds.
inline constexpr std::size_t LineCutBytes = 10000;
inline constexpr std::string_view LineCutMarker = " \xE2\x80\xA6[line cut]";

// Tells whether bytes given a piece at a time are valid UTF-8 (as IsValidUtf8 on them joined).
class Utf8Check {
public:
    void Add(std::string_view bytes);
    // True when everything so far is valid UTF-8 and ends on a whole character.
    bool Valid() const { return !bad_ && need_ == 0; }
    void Reset() { *this = Utf8Check(); }

private:
    bool bad_ = false;
    int need_ = 0;                            // continuation bytes still due
    unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next one
};

// A line shown cut short: how many bytes of the view's text it shows before the marker, and the
// bytes of the line after them (when they are kept: `rest_length` counts them either way).
struct CutLine {
    std::int32_t line = 0;
    std::size_t shown_bytes = 0;
    std::string rest;
    std::int64_t rest_length = 0;
};

// Turns bytes arriving a piece at a time into the text a view shows: whole lines as soon as their
// line end has come, and the last, open line on request, as a load of the bytes so far shows it.
class LineShaper {
public:
    // What one Add completed.
    struct Lines {
        std::string text;  // the shown UTF-8 of the completed lines, each with its line end
        std::vector<std::int32_t> latin1_lines;
        std::vector<CutLine> cut_lines;
        void Clear() {
            text.clear();
            latin1_lines.clear();
            cut_lines.clear();
        }
    };
    // The open line as shown now.
    struct OpenLine {
        std::string text;
        bool latin1 = false;
        bool cut = false;
        CutLine cut_line;
    };

    // Without `keep_rests`, the bytes of a long line after its cut are only counted.
    explicit LineShaper(bool keep_rests = true) : keep_rests_(keep_rests) {}

    // Adds bytes: the lines they complete are appended to `done`. A CR at the end of `bytes` ends
    // its line; a LF at the start of the next bytes then joins it as CR LF (its text is "\n").
    void Add(std::string_view bytes, Lines& done);
    // The number of the open line: the lines before it are complete.
    std::int32_t Line() const { return line_; }
    // The open line holds no byte yet.
    bool OpenLineEmpty() const { return prefix_.empty(); }
    OpenLine ShowOpenLine() const;
    // Drops the open line's bytes (code wrote that line anew).
    void ClearOpenLine();
    // The lines before the open one were renumbered: `count` fewer of them.
    void DropLines(std::int32_t count) { line_ -= count; }
    bool KeepsRests() const { return keep_rests_; }
    // Whether lines cut from now on keep their rest.
    void SetKeepRests(bool keep) { keep_rests_ = keep; }

private:
    void add_to_line(std::string_view bytes);
    void end_line(std::string_view line_end, Lines& done);
    // The open line's shown form, its encoding and its cut.
    bool shape(std::string& text, CutLine& cut) const;

    bool keep_rests_;
    std::int32_t line_ = 0;
    std::string prefix_;  // the open line's first bytes, up to LineCutBytes
    std::string rest_;    // its bytes after them, when kept
    std::int64_t rest_length_ = 0;
    Utf8Check check_;
    bool pending_cr_ = false;
};

}  // namespace vcl
