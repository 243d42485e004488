// Texts on screen: bytes become a QString as UTF-8 when they are valid UTF-8, else as Latin-1, so
// that every byte shows and nothing is lost.
//
// A QString alone cannot always tell which way it came: "caf\xC3\xA9" (UTF-8) and "caf\xE9"
// (Latin-1) both show as "café". FromQString goes back as Latin-1 when every character fits in
// Latin-1 and those bytes are not valid UTF-8, else as UTF-8; a control that must hand back exactly
// the bytes it was given (list items that name files) keeps those bytes beside the widget.
#pragma once
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

bool IsValidUtf8(std::string_view bytes);
QString ToQString(std::string_view bytes);
std::string FromQString(const QString& text);

// The bytes behind one text on screen: while the screen still shows what they made they come back
// exactly; a text changed on screen (typed by the user) goes back by FromQString.
class ShownText {
public:
    QString Show(std::string bytes);
    std::string Read(const QString& on_screen) const;
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    QString shown_;
};

// Converts a position counted in the bytes of `bytes` into one counted in the QString's units
// (and back), clipping at the ends; a position inside a UTF-8 sequence counts as its start.
int QtIndex(std::string_view bytes, std::size_t byte_index);
std::size_t ByteIndex(std::string_view bytes, int qt_index);

}  // namespace vcl
