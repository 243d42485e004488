// The memo following a file while it grows: driven here by a file the test itself grows.
#include "vcl/MemoFollower.h"

#include "rtl/Exception.h"
#include "test_support/temp_dir.h"
#include "test_support/watchdog.h"
#include "vcl/Forms.h"
#include "vcl/Memo.h"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The fixture is a shown read-only memo holding one line, plus the path Std~ in a temporary
// directory. No file exists at that path until a test creates it.
class MemoFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        memo = new vcl::TMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 300, 200);
        memo->SetReadOnly(true);
        form->Show();
        memo->SetText("before the run");
    }
    void append(const std::string& bytes) const {
        // Each call reopens the file in binary append mode, so the bytes go to disk with no text
        // translation of line ends.
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << bytes;
    }
    static Lines lines(const vcl::TMemo& m) {
        Lines out;
        for (std::int32_t i = 0; i < m.Lines().Count(); ++i) out.push_back(m.Lines().Strings(i));
        return out;
    }
    // Reads the file into a fresh memo with LoadFromFile; every follow must end equal to this.
    Lines loaded() const {
        vcl::TMemo fresh(form.get());
        fresh.Lines().LoadFromFile(file);
        return lines(fresh);
    }
    // The index of the top line in view, read from Scintilla, shows whether the view moved.
    long first_visible() const { return memo->Editor()->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE); }

    test_support::TempDir dir;
    std::string file = dir / "Std~";
    std::unique_ptr<vcl::TForm> form;
    vcl::TMemo* memo = nullptr;
};

TEST_F(MemoFollowerTest, ShowsWhatTheFileGainsAtMostTenTimesASecondAndEndsAsALoad) {
    // The third argument decides whether the file may be shown. Here it is accepted once it
    // exists, so before any write the memo keeps its own text.
    vcl::TMemoFollower follower(*memo, file, [this] { return std::filesystem::exists(file); });
    follower.Start();
    QTest::qWait(250);
    EXPECT_EQ(lines(*memo), Lines({"before the run"})) << "no file yet: the memo keeps its text";

    // A writer adding a line every 20 ms, sometimes cut in the middle, for a second.
    int written = 0;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        // Every third line carries a byte that is invalid as UTF-8, and every fourth ends with a
        // lone CR, so line ends and undecodable bytes of each kind are mixed.
        append(written % 3 == 0 ? "line " + std::to_string(written) + " caf\xE9" : "line " + std::to_string(written));
        append(written % 4 == 0 ? "\r" : "\r\n");
        ++written;
    });
    // How often the memo's text changed, looked at every 5 ms.
    int changes = 0;
    long length = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const long now = memo->Editor()->SendScintilla(QsciScintilla::SCI_GETLENGTH);
        // Length changes sampled every 5 ms bound how many refreshes reached the editor.
        if (now != length) ++changes;
        length = now;
    });
    watch.start(5);
    QElapsedTimer clock;
    clock.start();
    writer.start(20);
    Lines seen_midway;
    // qWaitFor runs the event loop, so the writer, the watcher and the follower's own timer all
    // fire during the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= 500; }, 5000));
    seen_midway = lines(*memo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= 1000; }, 5000));
    writer.stop();
    const qint64 elapsed = clock.elapsed();
    watch.stop();

    EXPECT_GT(seen_midway.size(), 3u) << "the output shows while it is written";
    // Midway, more than three lines show but fewer than the writer's final count, so the memo was
    // filled while writing went on.
    EXPECT_LT(seen_midway.size(), static_cast<std::size_t>(written));
    // One refresh per RefreshMs allows elapsed / RefreshMs changes, plus two of slack.
    EXPECT_LE(changes, 2 + static_cast<int>(elapsed / vcl::TMemoFollower::RefreshMs))
        << "at most ten refreshes a second";
    follower.Finish();
    EXPECT_EQ(lines(*memo), loaded());
    // Every line ends with CR or CR LF, so the count equals the number of lines written.
    EXPECT_EQ(memo->Lines().Count(), written);
    EXPECT_EQ(memo->Lines().Strings(0), "line 0 caf\xE9");
}

TEST_F(MemoFollowerTest, FollowsTheEndUnlessTheUserScrolledUpAndNeverMovesTheCaret) {
    // Appending nothing creates the file empty, so the follower starts from zero bytes.
    append("");
    vcl::TMemoFollower follower(*memo, file, [] { return true; });
    auto add_lines = [&](int from, int count) {
        std::string text;
        for (int i = from; i < from + count; ++i) text += "output line " + std::to_string(i) + "\n";
        append(text);
        follower.Refresh();
    };
    add_lines(0, 5);
    memo->Editor()->setCursorPosition(1, 3);
    const long caret = memo->Editor()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    add_lines(5, 200);
    // The view was at the end before the 200 new lines arrived, so it followed them.
    EXPECT_GT(first_visible(), 100) << "the view went to the end";
    EXPECT_TRUE(memo->ShowsEnd());

    memo->Editor()->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, 20UL);  // the user scrolls up
    add_lines(205, 200);
    EXPECT_EQ(first_visible(), 20) << "scrolled up, the view stays";
    EXPECT_EQ(memo->Editor()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), caret);

    memo->ScrollToEnd();  // back at the end: following again
    add_lines(405, 50);
    EXPECT_TRUE(memo->ShowsEnd());
    EXPECT_EQ(memo->Editor()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), caret);
    follower.Finish();
    // 5 + 200 + 200 + 50 lines.
    EXPECT_EQ(memo->Lines().Count(), 455);
}

TEST_F(MemoFollowerTest, ShowsNothingUntilTheFileIsAcceptedAndStartsAgainWhenItIsReplaced) {
    append("an old output\n");
    bool ours = false;
    // The acceptance check runs on each Refresh. While it refuses, the old file under the name
    // shows nothing and the memo keeps its text.
    vcl::TMemoFollower follower(*memo, file, [&] { return ours; });
    follower.Refresh();
    EXPECT_EQ(lines(*memo), Lines({"before the run"}));

    std::filesystem::remove(file);
    append("first\nsec");
    ours = true;
    follower.Refresh();
    // The open last line, sec, has no ending yet but shows as a line of its own.
    EXPECT_EQ(lines(*memo), Lines({"first", "sec"}));

    // A new file of the same name (an inode of its own), shorter than what was shown.
    const std::string other = dir / "other";
    { std::ofstream(other, std::ios::binary) << "new"; }
    // The new file holds three bytes, fewer than were shown, so the memo starts over with only the
    // new text.
    std::filesystem::rename(other, file);
    follower.Refresh();
    EXPECT_EQ(lines(*memo), Lines({"new"}));
    append(" text\n");
    follower.Finish();
    // Bytes appended after the last Refresh still appear, because Finish ends equal to a whole
    // load.
    EXPECT_EQ(lines(*memo), loaded());
    EXPECT_EQ(lines(*memo), Lines({"new text"}));
}

TEST_F(MemoFollowerTest, AFloodKeepsAWindowOfItsEndWhichWaitsWhileTheUserReadsAndEndsAsALoad) {
    constexpr std::size_t window = vcl::TMemoFollower::WindowBytes;
    append("");
    vcl::TMemoFollower follower(*memo, file, [] { return true; });
    int written = 0;
    auto add_bytes = [&](std::size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += "flood line " + std::to_string(written++) + " caf\xE9\n";
        append(text);
    };
    auto length = [&] { return static_cast<std::size_t>(memo->Editor()->SendScintilla(QsciScintilla::SCI_GETLENGTH)); };
    auto last_line = [&] { return memo->Lines().Strings(memo->Lines().Count() - 1); };
    // The beginning of the line placed in front when earlier output is left out.
    const std::string notice = "\xE2\x80\xA6 (earlier output left out";

    add_bytes(window + window / 2);  // more than the window at one look
    follower.Refresh();
    // The shown text may exceed the window by no more than 200 bytes.
    EXPECT_LE(length(), window + 200);
    EXPECT_EQ(memo->Lines().Strings(0).substr(0, notice.size()), notice);
    EXPECT_EQ(last_line(), "flood line " + std::to_string(written - 1) + " caf\xE9");
    for (int i = 0; i < 12; ++i) {  // less than the window at each look, more in all
        add_bytes(window / 3);
        follower.Refresh();
        ASSERT_LE(length(), window + 200) << "look " << i;
        EXPECT_EQ(last_line(), "flood line " + std::to_string(written - 1) + " caf\xE9");
    }
    // After the whole flood the view still sits at the end.
    EXPECT_TRUE(memo->ShowsEnd());

    memo->Editor()->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, 0UL);  // the user scrolls up
    const std::string before = last_line();
    add_bytes(window / 2);
    follower.Refresh();
    EXPECT_EQ(last_line(), before) << "what would not fit waits while the user reads";
    EXPECT_EQ(first_visible(), 0);
    memo->ScrollToEnd();
    // Once the user is back at the end, the output that waited shows on the next Refresh.
    follower.Refresh();
    EXPECT_EQ(last_line(), "flood line " + std::to_string(written - 1) + " caf\xE9");

    follower.Finish();
    EXPECT_TRUE(memo->Loading()) << "the whole file is made ready in the background";
    // Reading the lines waits for the background load, so the comparison sees the whole file.
    EXPECT_EQ(lines(*memo), loaded());
}

TEST_F(MemoFollowerTest, ALineGrowingPastTheCutShowsCutAndEndsWhole) {
    append("");
    vcl::TMemoFollower follower(*memo, file, [] { return true; });
    // The line, longer than LineCutBytes, arrives in 4000-byte pieces. The editor shows only its
    // first LineCutBytes bytes followed by the marker, while Lines after Finish holds it whole.
    const std::string line(vcl::LineCutBytes + 500, 'w');
    for (std::size_t at = 0; at < line.size(); at += 4000) {
        append(line.substr(at, 4000));
        follower.Refresh();
    }
    EXPECT_EQ(memo->Editor()->text().toStdString(),
              line.substr(0, vcl::LineCutBytes) + std::string(vcl::LineCutMarker));
    append("\nnext\n");
    follower.Finish();
    EXPECT_EQ(lines(*memo), Lines({line, "next"}));
}

// Only a regular file under the name itself shows. Before, a FIFO blocked every look (Esc and
// resizing unanswered) and a link was followed wherever it led.
TEST_F(MemoFollowerTest, ALinkOrAFifoUnderTheNameShowsNothingAndNeverBlocks) {
    const std::string elsewhere = dir / "elsewhere";
    { std::ofstream(elsewhere, std::ios::binary) << "not this run's output\n"; }
    const std::vector<std::function<void()>> replacements = {
        [&] { std::filesystem::create_symlink(elsewhere, file); },
        [&] { std::filesystem::create_symlink("/dev/zero", file); },
        [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
    };
    // Limits of 10 seconds and 128 << 20 bytes are set up around the looks below. A look that
    // blocked on the FIFO or kept reading /dev/zero would run into them.
    const test_support::Watchdog watchdog("a look at what is not a regular file", std::chrono::seconds(10),
                                          std::size_t{128} << 20);
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        SCOPED_TRACE("replacement " + std::to_string(i));
        // The last pass's regular file is removed so that each replacement takes its place under
        // the name.
        std::filesystem::remove(file);
        memo->SetText("before the run");
        vcl::TMemoFollower follower(*memo, file, [] { return true; });
        replacements[i]();
        follower.Refresh();
        follower.Refresh();
        // Neither look shows anything. Finish throws EInOutError instead of loading, and the
        // memo's text survives it.
        EXPECT_FALSE(follower.Showing());
        EXPECT_EQ(lines(*memo), Lines({"before the run"}));
        EXPECT_THROW(follower.Finish(), rtl::EInOutError);
        EXPECT_EQ(lines(*memo), Lines({"before the run"}));

        // The name's own regular file, once it is there, shows as ever.
        std::filesystem::remove(file);
        append("this run\n");
        follower.Refresh();
        EXPECT_EQ(lines(*memo), Lines({"this run"}));
    }
}

TEST_F(MemoFollowerTest, AFileAcceptedOnlyAtTheEndIsLoadedWhole) {
    // The file is refused at every Refresh, yet Finish loads it whole: CR LF ends are stripped and
    // the view stays at the top line.
    vcl::TMemoFollower follower(*memo, file, [] { return false; });
    follower.Refresh();
    append("quick\r\noutput\r\n");
    follower.Finish();
    EXPECT_EQ(lines(*memo), Lines({"quick", "output"}));
    EXPECT_EQ(first_visible(), 0);
}

}  // namespace
