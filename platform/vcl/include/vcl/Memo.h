// A multi-line text box whose text is a list of lines.
// Needs a QApplication: the browser always has one.
#pragma once
#include "vcl/Controls.h"

#include <cstdint>
#include <string>

class QPlainTextEdit;

namespace vcl {

class TMemo;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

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
    // Replaces all lines with the file's: CR LF, a lone LF and a lone CR each end a line. Raises
    // rtl::EInOutError when the file cannot be read, and the memo keeps its lines.
    void LoadFromFile(const std::string& name);

private:
    friend class TMemo;
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    TMemo& memo_;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);

    TMemoLines& Lines() { return lines_; }
    const TMemoLines& Lines() const { return lines_; }

    // The whole text, lines separated by CR LF. Setting it splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& text);

    // Read-only for the user; code still changes the text.
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool read_only);
    TScrollStyle ScrollBars() const { return scroll_bars_; }
    void SetScrollBars(TScrollStyle style);
    // Long lines break at the memo's width (the default) or run on to the right.
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool wrap);

    QPlainTextEdit* TextEdit() const;

private:
    friend class TMemoLines;
    // Shows the bytes in one go.
    void show_text(const std::string& bytes);

    TMemoLines lines_;
    bool read_only_ = false;
    TScrollStyle scroll_bars_ = ssNone;
    bool word_wrap_ = true;
};

}  // namespace vcl
