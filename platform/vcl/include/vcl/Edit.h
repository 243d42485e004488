// A one-line edit box.
#pragma once
#include "vcl/Controls.h"
#include "vcl/QtText.h"

#include <cstdint>
#include <string>

class QLineEdit;

namespace vcl {

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    std::string Text() const;
    void SetText(const std::string& text);
    // Selection in bytes of Text(); setting the start empties the selection, setting the length
    // selects that many from the start (clipped at the end).
    std::int32_t SelStart() const;
    void SetSelStart(std::int32_t start);
    std::int32_t SelLength() const;
    void SetSelLength(std::int32_t length);
    bool ReadOnly() const;
    void SetReadOnly(bool read_only);

    // Fires when the text changes, by the user or by code.
    TNotifyEvent OnChange;

    QLineEdit* LineEdit() const;

protected:
    void ApplyColor() override;  // the text field's background

private:
    ShownText shown_;
    // Without a widget the text and selection are only stored.
    std::string text_;
    std::int32_t sel_start_ = 0;
    std::int32_t sel_length_ = 0;
    bool read_only_ = false;
};

}  // namespace vcl
