// The memo's font and colours: plain text in the memo's font and colour, or C++ source in the
// memo's font with colours picked to read well on the palette's background, light or dark.
#include "vcl/Memo.h"

#include "internal/MemoWidgets.h"

#include <Qsci/qscilexercpp.h>

#include <QPalette>

namespace vcl {

namespace {

struct SourceColours {
    QColor keyword, type, comment, string, number, preprocessor;
};

SourceColours source_colours(const QColor& paper) {
    if (paper.lightness() < 128)
        return {QColor(0x82, 0xAA, 0xFF), QColor(0x7F, 0xDB, 0xCA), QColor(0x8A, 0xB0, 0x7D),
                QColor(0xF0, 0x9E, 0x8A), QColor(0xD6, 0xA8, 0xF0), QColor(0xE0, 0xC0, 0x70)};
    return {QColor(0x00, 0x00, 0xA0), QColor(0x00, 0x60, 0x70), QColor(0x3A, 0x70, 0x20),
            QColor(0xA0, 0x10, 0x10), QColor(0x70, 0x00, 0x90), QColor(0x80, 0x50, 0x00)};
}

// The view sizes its text in points; the memo's font heights are pixels.
QFont in_points(QFont font, const QWidget* widget) {
    if (font.pixelSize() > 0) font.setPointSizeF(font.pixelSize() * 72.0 / widget->logicalDpiY());
    return font;
}

}  // namespace

void TMemo::ApplyFont() {
    TControl::ApplyFont();
    if (!editor_) return;
    // Qt's own font of the view names the face the memo shows (QFontInfo), for the font dialog.
    editor_->QWidget::setFont(Font().ToQFont());
    if (syntax_ == msPlain)
        apply_plain_look();
    else
        apply_syntax();
}

void TMemo::apply_plain_look() {
    const QPalette palette = editor_->palette();
    const QColor own = ToQColor(Font().Color());
    editor_->setFont(in_points(Font().ToQFont(), editor_));
    editor_->setColor(own.isValid() ? own : palette.color(QPalette::Text));
    editor_->setPaper(palette.color(QPalette::Base));
    editor_->setSelectionBackgroundColor(palette.color(QPalette::Highlight));
    editor_->setSelectionForegroundColor(palette.color(QPalette::HighlightedText));
    editor_->setCaretForegroundColor(palette.color(QPalette::Text));
}

void TMemo::SetSyntax(TMemoSyntax syntax) {
    syntax_ = syntax;
    apply_syntax();
}

void TMemo::apply_syntax() {
    // Colouring needs a document that keeps styles.
    move_text_to_document(syntax_ != msPlain);
    if (syntax_ == msPlain) {
        if (editor_->lexer()) editor_->setLexer(nullptr);
        apply_plain_look();
        return;
    }
    if (!lexer_) lexer_ = new QsciLexerCPP(editor_);
    const QPalette palette = editor_->palette();
    const QColor paper = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QFont font = in_points(Font().ToQFont(), editor_);
    lexer_->setDefaultFont(font);
    lexer_->setFont(font, -1);
    lexer_->setDefaultPaper(paper);
    lexer_->setPaper(paper, -1);
    lexer_->setDefaultColor(text);
    lexer_->setColor(text, -1);
    const SourceColours colours = source_colours(paper);
    using L = QsciLexerCPP;
    for (int style : {L::Keyword}) lexer_->setColor(colours.keyword, style);
    for (int style : {L::KeywordSet2, L::GlobalClass}) lexer_->setColor(colours.type, style);
    for (int style : {L::Comment, L::CommentLine, L::CommentDoc, L::CommentLineDoc, L::CommentDocKeyword,
                      L::CommentDocKeywordError})
        lexer_->setColor(colours.comment, style);
    for (int style : {L::DoubleQuotedString, L::SingleQuotedString, L::UnclosedString, L::VerbatimString, L::RawString})
        lexer_->setColor(colours.string, style);
    lexer_->setColor(colours.number, L::Number);
    lexer_->setColor(colours.preprocessor, L::PreProcessor);
    if (editor_->lexer() != lexer_)
        editor_->setLexer(lexer_);
    else
        editor_->recolor();
}

}  // namespace vcl
