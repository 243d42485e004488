// A multi-line text box whose text is a list of lines, with a find bar under it.
// Needs a QApplication: the browser always has one.
#pragma once
#include "rtl/FileReader.h"
#include "vcl/Controls.h"
#include "vcl/ErrorStrip.h"
#include "vcl/LineText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class QsciLexer;
class QsciScintilla;

namespace vcl {

class TMemo;
class MemoEditor;
struct BuiltText;
class MemoFindBar;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// How the memo colours its text: plain, or as C++ source.
enum TMemoSyntax { msPlain, msCpp };

// The memo's lines, numbered from 0. A text of N lines is each line followed by a line break, so an
// empty memo has no lines and a memo holding one empty line is not empty.
class TMemoLines {
public:
    std::int32_t Count() const;
    // Reading or writing outside 0 .. Count() - 1 raises rtl::EStringListError.
    std::string Strings(std::int32_t index) const;
    // Replaces the text of an existing line; never adds one.
    void PutString(std::int32_t index, const std::string& text);
    std::int32_t Add(const std::string& text);
    void Clear();
    // Replaces all lines with the file's: CR LF, a lone LF and a lone CR each end a line. Reads
    // through rtl::FileReader: raises rtl::EInOutError when the name leads to no regular file or
    // it cannot be read, and the memo keeps its lines. A file longer than the memo's ShownLimit()
    // shows in part (see there).
    void LoadFromFile(const std::string& name, rtl::FinalLink link = rtl::FinalLink::Follow);

private:
    friend class TMemo;
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    TMemo& memo_;
};

// Each line shows as UTF-8 when its bytes are valid UTF-8, else as Latin-1, and reads back as the
// bytes it was given. A line longer than LineCutBytes shows only its beginning and LineCutMarker;
// it still reads back whole, and copying it (Ctrl+C) takes all of it.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    // A file longer than ShownLimit() bytes shows its beginning and its end, about half the limit
    // each, with a line between them that says how much is left out and a notice in the error
    // strip. The text of the memo stays well under 2 GiB, where the view's positions end.
    static constexpr std::int64_t DefaultShownLimit = std::int64_t{256} << 20;
    static constexpr std::int64_t MaxShownLimit = std::int64_t{768} << 20;
    std::int64_t ShownLimit() const { return shown_limit_; }
    // Clamped to 1 KiB .. MaxShownLimit.
    void SetShownLimit(std::int64_t bytes);

    // Replaces the text with the file's as Lines().LoadFromFile does, but reads the file and makes
    // its text in a worker thread, so that the window goes on meanwhile: the memo shows what it
    // showed until the new text is ready. Reading or changing the lines first waits for it;
    // replacing the text stops it. Raises rtl::EInOutError at once when the file cannot be read.
    // The view then shows the end of the text when `show_end`, else its start.
    void LoadFileInBackground(const std::string& name, bool show_end, rtl::FinalLink link = rtl::FinalLink::Follow);
    // True while such a load is under way.
    bool Loading() const;

    TMemoLines& Lines() { return lines_; }
    const TMemoLines& Lines() const { return lines_; }

    // The whole text, lines separated by CR LF. Setting it splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& text);
    // Adds bytes at the end as a load would have shown them: the first line continues the last one
    // when that has no line break yet. The caret stays where it is. Raises rtl::EStreamError,
    // and adds nothing, when the text would grow past what the view can hold (2 GiB).
    void AppendText(std::string_view bytes);

    // Read-only for the user; code still changes the text.
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool read_only);
    TScrollStyle ScrollBars() const { return scroll_bars_; }
    void SetScrollBars(TScrollStyle style);
    // Long lines break at the memo's width (the default) or run on to the right.
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool wrap);

    // Colours the text shown now, in the memo's font; replacing the whole text returns to plain.
    TMemoSyntax Syntax() const { return syntax_; }
    void SetSyntax(TMemoSyntax syntax);

    // The find bar under the text (Ctrl+F opens it, F3 and Shift+F3 go to the next and previous
    // match, Esc closes it). The memo keeps its place and size; the text shares it with the bar.
    void ShowFindBar();
    void HideFindBar();
    bool FindBarVisible() const;
    // Selects the next (or previous) match of the find bar's text, case-insensitively, wrapping
    // around at the ends; false when there is none.
    bool FindNext(bool forward = true);

    // True when the view shows the last line, so that text added at the end should scroll into view.
    bool ShowsEnd() const;
    void ScrollToEnd();

    QsciScintilla* Editor() const;
    QWidget* FindBar() const;
    // The strip for a run's error stream, under the text and the find bar; hidden while empty.
    TErrorStrip& ErrorStrip();
    const TErrorStrip& ErrorStrip() const;

protected:
    void ApplyFont() override;

private:
    friend class TMemoLines;
    friend class TMemoFollower;
    friend class MemoEditor;
    struct Load;
    // Replaces the whole text with the bytes, in one pass.
    void show_text(std::string_view bytes);
    // Replaces the whole text with what `fill` appends, about `expected_size` bytes.
    void replace_text(std::size_t expected_size, const std::function<void()>& fill);
    // Empties the view and what is kept beside it; a load under way stops.
    void reset_text(bool keep_rests);
    bool is_latin1_line(std::int32_t line) const;
    const CutLine* cut_line(std::int32_t line) const;
    std::string shown_line(std::int32_t line) const;
    // The bytes of a line, from its shown form (without its line end).
    std::string line_bytes(std::int32_t line, std::string shown) const;
    // The shown text between two positions as the user copies it: cut lines whole, no markers.
    std::string copy_text(long from, long to) const;
    // Forgets what is kept beside the view for lines from `line` on.
    void forget_lines_from(std::int32_t line);
    void add_lines(std::vector<std::int32_t>& latin1, std::vector<CutLine>& cut);
    void apply_syntax();
    void apply_plain_look();
    void set_up_find();
    // Shows an empty document with a style per byte (for colouring) or without.
    void use_document(bool styled);
    // Settings that belong to a document rather than to the view.
    void set_up_document();
    void move_text_to_document(bool styled);
    // Selects the first match at or after `from` (forward) or before it, wrapping around.
    bool find_from(long from, bool forward);

    // A load under way: settle() waits for it and shows its text, drop_load() stops it without
    // waiting, drop_workers() waits for every worker to end (before the view goes).
    void settle() const;
    void drop_load() const;
    void drop_workers() const;
    void load_done(std::uint64_t serial);
    void show_built(BuiltText& built, bool show_end);
    void show_end_wrapped();

    // The follower's window over the end of a growing output (see TMemoFollower).
    // An empty text whose long lines keep no rest, with room for `room` bytes.
    void start_window(std::size_t room);
    // The first line says what the window leaves out.
    void set_window_notice(const std::string& notice);
    // Only the notice stays, for text that does not follow what was shown.
    void restart_window(const std::string& notice);
    // Drops lines after the notice, oldest first, until the text is at most `bytes` long.
    void trim_window(std::size_t bytes);
    // Some line shows cut short and its rest is not kept.
    bool has_lost_rests() const;

    TMemoLines lines_;
    MemoEditor* editor_ = nullptr;
    // Made on first use: most memos never show them, and every window starts quicker without.
    MemoFindBar* find_bar() const;
    mutable MemoFindBar* find_bar_ = nullptr;
    mutable std::unique_ptr<TErrorStrip> error_strip_;
    QsciLexer* lexer_ = nullptr;  // made on first use, owned by the editor
    // The document with a style for every byte, as colouring needs; the memo holds it to its end.
    void* styled_document_ = nullptr;
    // Whether the view shows that document now, rather than one without styles.
    bool styled_ = true;
    bool read_only_ = false;
    TScrollStyle scroll_bars_ = ssNone;
    bool word_wrap_ = true;
    TMemoSyntax syntax_ = msPlain;
    std::int64_t shown_limit_ = DefaultShownLimit;
    // Beside the view's text: the lines shown as Latin-1 and the lines cut short, ascending.
    std::vector<std::int32_t> latin1_lines_;
    std::vector<CutLine> cut_lines_;
    // The bytes on their way into lines; the last line while it has no line break, shown from
    // open_start_ on as open_shown_.
    LineShaper shaper_;
    LineShaper::Lines shaped_;
    long open_start_ = 0;
    std::string open_shown_;
    bool window_notice_ = false;  // the first line is the follower's notice
    mutable std::shared_ptr<Load> load_;
    mutable std::thread worker_;
    mutable std::vector<std::pair<std::thread, std::shared_ptr<Load>>> dropped_;
    std::uint64_t load_serial_ = 0;
};

}  // namespace vcl
