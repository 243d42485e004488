// Text copied from the memo ends its lines as this host does, whatever the shown file holds.
#include "browser_fixture.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <string>

namespace tamarel_test {
namespace {

class ClipboardTest : public BrowserTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, so the example folder already holds the filter and run-helper
        // links when these scripts are written.
        BrowserTest::SetUp();
        // The built-in example's two positions.
        write_example(examples.path() / "!0.exe", "true");
        write_example(examples.path() / "!1.exe", "true");
    }
    // Reads the global clipboard's plain text, converted to a UTF-8 std::string.
    static std::string clipboard() { return QApplication::clipboard()->text().toStdString(); }
    // Ctrl+A, Ctrl+C in the memo.
    void copy_all_with_keys() {
        // Cleared first, so a copy that does nothing leaves an empty clipboard rather than earlier
        // content.
        QApplication::clipboard()->clear();
        QsciScintilla* editor = Form1->Memo1->Editor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    }
    // Select All, then Copy, from the memo's context menu.
    void copy_all_from_menu() {
        QApplication::clipboard()->clear();
        // Each entry opens a fresh context menu, because clicking an entry closes the menu; the
        // '&' of a shortcut marker is removed before comparing the texts.
        for (const char* entry : {"Select All", "Copy"}) {
            QWidget* view = Form1->Memo1->Editor()->viewport();
            QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 20), view->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(view, &request);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no context menu";
            QAction* found = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().remove('&') == entry) found = action;
            ASSERT_NE(found, nullptr) << entry;
            ASSERT_TRUE(found->isEnabled()) << entry;
            // Clicking the centre of the entry's own rectangle picks that entry and no neighbour.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
            QApplication::processEvents();
        }
    }
};

TEST_F(ClipboardTest, CopiedOutputEndsItsLinesWithLineFeedsWhileStdStaysAsTheFilterWroteIt) {
    // The script prints "one", "two" already ended CR LF, an empty line, and a last line ending in
    // the bytes C3 A9 then "e". The capture file ends every line CR LF, and the CR LF line stays
    // as it was rather than becoming CR CR LF.
    write_example(examples.path() / "lines.exe", R"(printf 'one\ntwo\r\n\nthr\303\251e\n')");
    use_examples();
    pick(position_of("lines.exe"));
    ASSERT_EQ(excuse(), "output of lines.exe");
    const std::string captured = read_file(examples.path() / "Std~");
    EXPECT_EQ(captured,
              "one\r\ntwo\r\n\r\nthr\xC3\xA9"
              "e\r\n");

    // The keyboard route and the context-menu route must both give LF-only lines with the UTF-8
    // bytes untouched.
    copy_all_with_keys();
    EXPECT_EQ(clipboard(),
              "one\ntwo\n\nthr\xC3\xA9"
              "e\n");
    copy_all_from_menu();
    EXPECT_EQ(clipboard(),
              "one\ntwo\n\nthr\xC3\xA9"
              "e\n");
    EXPECT_EQ(read_file(examples.path() / "Std~"), captured) << "copying never touches the capture file";
}

TEST_F(ClipboardTest, CopiedSourceEndsEveryKindOfLineEndWithALineFeed) {
    write_example(examples.path() / "src.exe", "true");
    // Ends of CR LF, a lone CR and a lone LF, and a last line with no end; the memo shows each of
    // the first three as CR LF.
    write_file(examples.path() / "src.cpp", "int a;\r\nint b;\rint c;\nint d;");
    use_examples();
    pick(position_of("src.exe"));
    click_source_button();
    ASSERT_EQ(excuse(), "source src.cpp");
    copy_all_with_keys();
    // Each kind of line end becomes one LF, and the unended last line gets none.
    EXPECT_EQ(clipboard(), "int a;\nint b;\nint c;\nint d;");
    EXPECT_EQ(Form1->Memo1->Text(), "int a;\r\nint b;\r\nint c;\r\nint d;") << "the memo's own text is unchanged";
}

}  // namespace
}  // namespace tamarel_test
