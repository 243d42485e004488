// The memo's text beyond plain lines: lines cut from view but kept whole, files too big to show
// whole, and files made ready in a worker thread.
#include "rtl/Exception.h"
#include "vcl/Forms.h"
#include "vcl/LineText.h"
#include "vcl/Memo.h"
#include "vcl/QtText.h"

#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
const std::size_t cut = vcl::LineCutBytes;
const std::string marker(vcl::LineCutMarker);

// Everything a shaper gives for the bytes, fed in pieces of `piece` bytes (0: all at once).
struct Shaped {
    std::string text;
    std::vector<std::int32_t> latin1;
    std::vector<std::pair<std::int32_t, std::string>> cuts;  // line, rest
    bool operator==(const Shaped&) const = default;
};
void PrintTo(const Shaped& s, std::ostream* out) {
    *out << s.text.size() << " bytes: " << ::testing::PrintToString(s.text.substr(0, 40)) << "..."
         << ::testing::PrintToString(s.text.size() > 40 ? s.text.substr(s.text.size() - 40) : "") << ", Latin-1 lines "
         << ::testing::PrintToString(s.latin1) << ", cut lines " << ::testing::PrintToString(s.cuts);
}
Shaped shape(const std::string& bytes, std::size_t piece) {
    vcl::LineShaper shaper;
    vcl::LineShaper::Lines done;
    if (piece == 0) piece = bytes.size() + 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece) shaper.Add(bytes.substr(at, piece), done);
    const vcl::LineShaper::OpenLine open = shaper.ShowOpenLine();
    Shaped out{done.text + open.text, done.latin1_lines, {}};
    if (open.latin1) out.latin1.push_back(shaper.Line());
    for (const vcl::CutLine& c : done.cut_lines) out.cuts.emplace_back(c.line, c.rest);
    if (open.cut) out.cuts.emplace_back(open.cut_line.line, open.cut_line.rest);
    return out;
}

TEST(LineShaper, CutsLongLinesOnACharacterAndKeepsTheRestWhateverThePieces) {
    const std::string xs(cut - 1, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        Shaped expected;
    };
    const std::vector<Case> cases{
        {"exactly the cut: whole", std::string(cut, 'x') + "\r\nnext", {std::string(cut, 'x') + "\r\nnext", {}, {}}},
        {"past the cut", xs + "xyz\n", {xs + "x" + marker + "\n", {}, {{0, "yz"}}}},
        {"a character across the cut goes after it",
         "a\n" + xs + "\xC3\xA9yz\n",
         {"a\n" + xs + marker + "\n", {}, {{1, "\xC3\xA9yz"}}}},
        {"an odd byte after the cut makes the whole line Latin-1",
         xs + "\xC3\xA9yz\xFF",
         {xs + "\xC3\x83" + marker, {0}, {{0, "\xA9yz\xFF"}}}},
        {"a long line ending in CR", xs + "xyz\r", {xs + "x" + marker + "\r", {}, {{0, "yz"}}}},
        {"CR, CR LF and LF each end one line", "a\r\r\nb\n\rc\xE9", {"a\r\r\nb\n\rc\xC3\xA9", {4}, {}}},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {0, 1, 2, 3, 7, 4096}) {
            EXPECT_EQ(shape(c.bytes, piece), c.expected) << c.what << ", pieces of " << piece;
        }
    }
}

TEST(LineShaper, Utf8CheckedInPiecesAgreesWithTheWholeCheck) {
    std::mt19937 random(7);
    const std::string alphabet[] = {"a",        "\xC3\xA9",     "\xE2\x82\xAC",     "\xF0\x9F\x98\x80",
                                    "\xE0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0",
                                    "\x80",     "\xFF",         "\xEF\xBF\xBD"};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        for (int n = random() % 12; n > 0; --n) bytes += alphabet[random() % std::size(alphabet)];
        vcl::Utf8Check check;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t piece = 1 + random() % 4;
            check.Add(std::string_view(bytes).substr(at, piece));
            at += piece;
        }
        ASSERT_EQ(check.Valid(), vcl::IsValidUtf8(bytes)) << ::testing::PrintToString(bytes);
    }
}

class MemoTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        memo = make_memo();
        form->Show();
    }
    vcl::TMemo* make_memo() {
        auto* m = new vcl::TMemo(form.get());
        m->SetParent(form.get());
        m->SetBounds(10, 10, 300, 200);
        m->SetReadOnly(true);
        return m;
    }
    static Lines lines(const vcl::TMemo& m) {
        Lines out;
        for (std::int32_t i = 0; i < m.Lines().Count(); ++i) out.push_back(m.Lines().Strings(i));
        return out;
    }
    // What the user copies with Ctrl+A, Ctrl+C, as bytes of UTF-8.
    static std::string copied(vcl::TMemo& m) {
        m.Editor()->setFocus();
        QTest::keyClick(m.Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m.Editor(), Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text().toUtf8().toStdString();
    }
    std::string shown() const { return memo->Editor()->text().toUtf8().toStdString(); }

    test_support::TempDir dir;
    std::string file = dir / "f";
    std::unique_ptr<vcl::TForm> form;
    vcl::TMemo* memo = nullptr;
};

TEST_F(MemoTextTest, ALongLineShowsCutWithAMarkerButReadsAndCopiesWhole) {
    const std::string long_utf8 = std::string(3 * cut, 'u') + "\xE2\x82\xAC end";
    const std::string long_latin1 = std::string(2 * cut, 'l') + "\xE9 end";
    const std::string file_text = "first\n" + long_utf8 + "\r\n" + long_latin1 + "\nlast";
    const Lines expected{"first", long_utf8, long_latin1, "last"};
    std::string latin1_as_utf8;
    vcl::AppendLatin1AsUtf8(long_latin1, latin1_as_utf8);
    // Copied lines end as this host's do, with LF, whatever ended them in the file.
    const std::string whole_copy = "first\n" + long_utf8 + "\n" + latin1_as_utf8 + "\nlast";

    // Loaded, added in pieces, and set as one text: the same lines, the same view, the same copy.
    test_support::write_file(file, file_text);
    memo->Lines().LoadFromFile(file);
    EXPECT_EQ(lines(*memo), expected);
    EXPECT_EQ(shown(), "first\n" + std::string(cut, 'u') + marker + "\r\n" + std::string(cut, 'l') + marker + "\nlast");
    EXPECT_EQ(copied(*memo), whole_copy);
    EXPECT_EQ(memo->Text(), "first\r\n" + long_utf8 + "\r\n" + long_latin1 + "\r\nlast");

    vcl::TMemo* pieced = make_memo();
    for (std::size_t at = 0; at < file_text.size(); at += 977) pieced->AppendText(file_text.substr(at, 977));
    EXPECT_EQ(lines(*pieced), expected);
    EXPECT_EQ(pieced->Editor()->text(), memo->Editor()->text());
    EXPECT_EQ(copied(*pieced), whole_copy);

    // A selection that ends inside the shown part copies only what it covers.
    memo->Editor()->SendScintilla(QsciScintilla::SCI_SETSEL, 6UL, 16L);
    memo->Editor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), std::string(10, 'u'));

    // Writing a line by code cuts it too, and the lines after it keep what they had.
    memo->Lines().PutString(0, std::string(cut + 1, 'p'));
    EXPECT_EQ(lines(*memo), Lines({std::string(cut + 1, 'p'), long_utf8, long_latin1, "last"}));
    memo->Lines().PutString(1, "short");
    EXPECT_EQ(lines(*memo), Lines({std::string(cut + 1, 'p'), "short", long_latin1, "last"}));
}

TEST_F(MemoTextTest, AFileOverTheLimitShowsItsBeginningAndItsEndWithANotice) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "line " + std::string(i < 10 ? "000" : i < 100 ? "00" : i < 1000 ? "0" : "") + std::to_string(i) + "\n";
    ASSERT_EQ(text.size(), 10000u);
    test_support::write_file(file, text);
    memo->SetShownLimit(4096);
    memo->Lines().LoadFromFile(file);
    // 2048 bytes each way, on whole lines: lines 0-203 end at 2040, lines 796-999 start at 7960.
    const Lines shown = lines(*memo);
    ASSERT_EQ(shown.size(), 204u + 1 + 204);
    EXPECT_EQ(shown[0], "line 0000");
    EXPECT_EQ(shown[203], "line 0203");
    EXPECT_EQ(shown[204], "\xE2\x80\xA6 5,920 bytes left out here \xE2\x80\xA6");
    EXPECT_EQ(shown[205], "line 0796");
    EXPECT_EQ(shown.back(), "line 0999");
    EXPECT_TRUE(memo->ErrorStrip().Visible());
    EXPECT_NE(memo->ErrorStrip().ShownText().find("f holds 10,000 bytes, more than the memo shows (4,096)"),
              std::string::npos)
        << memo->ErrorStrip().ShownText();

    // Within the limit, all of it.
    memo->SetShownLimit(10000);
    memo->Lines().LoadFromFile(file);
    EXPECT_EQ(memo->Lines().Count(), 1000);
}

TEST_F(MemoTextTest, ABackgroundLoadKeepsTheOldTextUntilReadyAndIsStoppedByANewText) {
    std::string text;
    for (int i = 0; text.size() < (std::size_t{6} << 20); ++i) text += "output line " + std::to_string(i) + "\n";
    test_support::write_file(file, text);
    memo->SetText("before");

    memo->LoadFileInBackground(file, true);
    EXPECT_TRUE(memo->Loading());
    EXPECT_EQ(shown(), "before") << "nothing changes before the worker is done and the window gets to it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !memo->Loading(); }, 60000));
    vcl::TMemo* loaded = make_memo();
    loaded->Lines().LoadFromFile(file);
    EXPECT_EQ(lines(*memo), lines(*loaded));
    EXPECT_TRUE(memo->ShowsEnd()) << "asked to show the end";

    // Over the limit the notice opens the strip under the text, which takes room from the view:
    // the end stays in view all the same. Before, the last lines slipped out of sight below it.
    memo->SetShownLimit(1 << 20);
    memo->LoadFileInBackground(file, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !memo->Loading(); }, 60000));
    QApplication::processEvents();
    EXPECT_TRUE(memo->ErrorStrip().Visible());
    EXPECT_TRUE(memo->ShowsEnd()) << "the strip's room came out of the view's end";
    memo->SetShownLimit(vcl::TMemo::DefaultShownLimit);

    // Reading the lines waits for the load; a new text drops it.
    memo->LoadFileInBackground(file, false);
    EXPECT_EQ(memo->Lines().Count(), loaded->Lines().Count());
    EXPECT_FALSE(memo->Loading());
    memo->LoadFileInBackground(file, false);
    memo->SetText("after");
    QTest::qWait(300);
    EXPECT_EQ(lines(*memo), Lines({"after"}));
    EXPECT_THROW(memo->LoadFileInBackground(dir.str(), false), rtl::EInOutError);  // a directory

    // The window may go while a load is under way.
    memo->LoadFileInBackground(file, false);
    form.reset();
}

}  // namespace
