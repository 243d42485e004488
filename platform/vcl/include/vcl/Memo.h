// A multi-line text box whose text is a list of lines, with a find bar under it.
// Needs a QApplication: the browser always has one.
#pragma once
#include "rtl/FileReader.h"
#include "vcl/Controls.h"
#include "vcl/ErrorStrip.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QsciLexer;
class QsciScintilla;

namespace vcl {

class TMemo;
class MemoEditor;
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
    // it cannot be read, and the memo keeps its lines.
    void LoadFromFile(const std::string& name, rtl::FinalLink link = rtl::FinalLink::Follow);

private:
    friend class TMemo;
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    TMemo& memo_;
};

// Each line shows as UTF-8 when its bytes are valid UTF-8, else as Latin-1, and reads back as the
// bytes it was given.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    TMemoLines& Lines() { return lines_; }
    const TMemoLines& Lines() const { return lines_; }

    // The whole text, lines separated by CR LF. Setting it splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& text);
    // Adds bytes at the end as a load would have shown them: the first line continues the last one
    // when that has no line break yet. The caret stays where it is.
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
    TErrorStrip& ErrorStrip() { return *error_strip_; }
    const TErrorStrip& ErrorStrip() const { return *error_strip_; }

protected:
    void ApplyFont() override;

private:
    friend class TMemoLines;
    // Replaces the whole text with the bytes, in one pass.
    void show_text(std::string_view bytes);
    // Replaces the whole text with what `fill` appends, about `expected_size` bytes.
    void replace_text(std::size_t expected_size, const std::function<void()>& fill);
    void set_line_encoding(std::int32_t line, bool latin1);
    bool is_latin1_line(std::int32_t line) const;
    std::string shown_line(std::int32_t line) const;
    void apply_syntax();
    void apply_plain_look();
    void set_up_find();
    // Shows an empty document with a style per byte (for colouring) or without.
    void use_document(bool styled);
    void move_text_to_document(bool styled);
    // Selects the first match at or after `from` (forward) or before it, wrapping around.
    bool find_from(long from, bool forward);

    TMemoLines lines_;
    MemoEditor* editor_ = nullptr;
    MemoFindBar* find_bar_ = nullptr;
    std::unique_ptr<TErrorStrip> error_strip_;
    QsciLexer* lexer_ = nullptr;  // made on first use, owned by the editor
    // The document with a style for every byte, as colouring needs; the memo holds it to its end.
    void* styled_document_ = nullptr;
    // Whether the view shows that document now, rather than one without styles.
    bool styled_ = true;
    bool read_only_ = false;
    TScrollStyle scroll_bars_ = ssNone;
    bool word_wrap_ = true;
    TMemoSyntax syntax_ = msPlain;
    // Lines shown as Latin-1, ascending.
    std::vector<std::int32_t> latin1_lines_;
    // The bytes of the last line while it has no line break, and whether the text ends in a CR that
    // a LF arriving next would join.
    std::string open_line_;
    bool ends_in_cr_ = false;
};

}  // namespace vcl
