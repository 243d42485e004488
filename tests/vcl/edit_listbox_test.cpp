/*
 * Tests the edit and list box wrappers against the Qt widgets they own. It covers byte-counted
 * selection in an edit, text bytes and change events, and a list box whose Items list stays
 * mirrored in its QListWidget. The list box tests share a fixture that fills six items before each
 * test.
 */
#include "rtl/Exception.h"
#include "vcl/Edit.h"
#include "vcl/Forms.h"
#include "vcl/ListBox.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QListWidget>

#include <vector>

namespace {

using namespace vcl;

TEST(Edit, SelectionCountsBytesOfTheText) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetText(
        "a\xC3\xA9"
        "bc");  // a é b c: five bytes, four characters
    EXPECT_EQ(edit->LineEdit()->text(), QString::fromUtf8("a\xC3\xA9"
                                                          "bc"));
    // The wrapper counts selection positions in bytes, while the QLineEdit counts characters.
    // Start 1 with length 3 covers the two bytes of the accented letter plus the b, which the line
    // edit reports as two characters.
    edit->SetSelStart(1);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 0);
    edit->SetSelLength(3);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 3);
    EXPECT_EQ(edit->LineEdit()->selectedText(), QString::fromUtf8("\xC3\xA9"
                                                                  "b"));
    edit->SetSelStart(0);
    edit->SetSelLength(99);  // clipped at the end
    // Asking for 99 bytes from position 0 stops at the text's five bytes, so the whole text is
    // selected.
    EXPECT_EQ(edit->SelLength(), 5);
    EXPECT_EQ(edit->LineEdit()->selectedText(), edit->LineEdit()->text());
}

TEST(Edit, TextKeepsEveryByteAndChangesFire) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    int changes = 0;
    edit->OnChange = [&](rtl::TObject*) { ++changes; };
    // The byte after caf is not valid UTF-8, yet Text returns exactly the bytes it was given, and
    // one SetText fires OnChange once.
    edit->SetText("caf\xE9");
    EXPECT_EQ(edit->Text(), "caf\xE9");
    EXPECT_EQ(changes, 1);
    edit->SetReadOnly(true);
    EXPECT_TRUE(edit->LineEdit()->isReadOnly());
}

class ListBox : public ::testing::Test {
protected:
    void SetUp() override {
        box = new TListBox(&form);
        box->SetParent(&form);
        // Indexes 0 to 5 hold zero to five, so each test can rely on six items in this order.
        for (const char* s : {"zero", "one", "two", "three", "four", "five"}) box->Items().Add(s);
    }
    TForm form{nullptr};
    TListBox* box = nullptr;
};

TEST_F(ListBox, ItemsKeepTheirBytesAndRefuseBadIndexes) {
    box->Items().Add("caf\xE9");
    box->Items().Add("caf\xC3\xA9");
    EXPECT_EQ(box->Items().Count(), 8);
    EXPECT_EQ(box->Items().Strings(6), "caf\xE9");
    EXPECT_EQ(box->Items().Strings(7), "caf\xC3\xA9");
    EXPECT_EQ(box->ListWidget()->item(6)->text(), box->ListWidget()->item(7)->text());  // both show café
    // Index 8 is one past the last of eight items. Strings and Selected both throw
    // EStringListError for an out-of-range index, -1 included.
    EXPECT_THROW(box->Items().Strings(8), rtl::EStringListError);
    EXPECT_THROW(box->Selected(-1), rtl::EStringListError);
    box->Items().Delete(0);
    EXPECT_EQ(box->Items().Strings(0), "one");
    EXPECT_EQ(box->ListWidget()->count(), 7);
    box->Items().Clear();
    EXPECT_EQ(box->Items().Count(), 0);
    EXPECT_EQ(box->ListWidget()->count(), 0);
}

TEST_F(ListBox, MultiSelectKeepsSeveralSelected) {
    box->SetMultiSelect(true);
    box->SetSelected(2, true);
    box->SetSelected(5, true);
    EXPECT_EQ(box->SelCount(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box->Selected(i), i == 2 || i == 5) << i;
    box->SetSelected(2, false);
    EXPECT_EQ(box->SelCount(), 1);
}

TEST_F(ListBox, SingleSelectionFollowsItemIndex) {
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->SelCount(), 0);
    // Without multi-select, ItemIndex and the selected item are one state: setting either moves
    // the other, and -1 leaves nothing selected.
    box->SetItemIndex(3);
    EXPECT_EQ(box->ItemIndex(), 3);
    EXPECT_TRUE(box->Selected(3));
    box->SetSelected(1, true);  // one at a time
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_FALSE(box->Selected(3));
    EXPECT_EQ(box->SelCount(), 1);
    box->SetItemIndex(-1);
    EXPECT_EQ(box->SelCount(), 0);
}

}  // namespace
