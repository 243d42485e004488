// The memo follows the capture file while an example runs, and Esc's two meanings.
#include "browser_fixture.h"

#include "vcl/Memo.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace tamarel_test {
namespace {

using Lines = std::vector<std::string>;

class LiveOutputTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        write_example(examples.path() / "!0.exe", "true");
        write_example(examples.path() / "!1.exe", "true");
        // Prints a line at a time (each echo reaches the pipe at once), notes when half is out,
        // and prints the rest only once the test says "go" (or after some 20 s without it).
        write_example(examples.path() / "slow.exe",
                      "for i in 1 2 3 4; do echo \"line $i\"; sleep 0.05; done\n"
                      "touch halfway\nn=0; while [ ! -e go ] && [ $n -lt 1000 ]; do sleep 0.02; n=$((n+1)); done\n"
                      "for i in 5 6 7 8; do echo \"line $i\"; sleep 0.05; done");
    }
    // Runs `act` once the example is halfway, then lets the pick return when the run has ended.
    void pick_and_at_halfway(const std::function<void()>& act) {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!fs::exists(examples.path() / "halfway")) return;
            poll.stop();
            act();
        });
        poll.start();
        pick(position_of("slow.exe"));
        poll.stop();
    }
};

TEST_F(LiveOutputTest, TheMemoShowsWhatTheExampleHasWrittenWhileItRuns) {
    use_examples();
    Lines while_running;
    bool still_running = false;
    pick_and_at_halfway([&] {
        // The memo catches up with the first half at a refresh, however late a busy machine makes it.
        EXPECT_TRUE(QTest::qWaitFor([] { return Form1->Memo1->Lines().Count() >= 4; }, 10000));
        while_running = memo_lines();
        still_running = excuse().find("running slow.exe") == 0;
        write_file(examples.path() / "go", "");
    });
    EXPECT_TRUE(still_running);
    EXPECT_EQ(while_running, Lines({"line 1", "line 2", "line 3", "line 4"}));
    EXPECT_EQ(memo_lines(), Lines({"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8"}));
    EXPECT_EQ(excuse(), "output of slow.exe");
}

TEST_F(LiveOutputTest, EscStopsARunEvenInTheFindBarAndOtherwiseClosesTheBar) {
    use_examples();
    Form1->Memo1->ShowFindBar();
    QLineEdit* field = Form1->Memo1->FindBar()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    pick_and_at_halfway([&] { QTest::keyClick(field, Qt::Key_Escape); });
    EXPECT_EQ(excuse(), "output of slow.exe (stopped)");
    EXPECT_EQ(memo_lines(), Lines({"line 1", "line 2", "line 3", "line 4"}));
    EXPECT_TRUE(Form1->Memo1->FindBarVisible()) << "during the run Esc only stopped it";

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(Form1->Memo1->FindBarVisible());
}

}  // namespace
}  // namespace tamarel_test
