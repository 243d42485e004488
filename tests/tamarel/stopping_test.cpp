// A run keeps the window alive: it repaints, resizes and scrolls; Esc or closing the window stops
// the example with everything it started; other input is dropped, never replayed.
#include "browser_fixture.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tamarel_test {
namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Before runs could be stopped, a pick of an endless example never returned. This ends such a run
// from outside after `limit`, killing the processes whose ids the example wrote into the files
// `pid` and `child` of `folder`, so that the test fails instead of hanging.
class RunWatchdog {
public:
    RunWatchdog(fs::path folder, std::chrono::seconds limit)
        : thread_([this, folder = std::move(folder), limit] {
              std::unique_lock lock(mutex_);
              if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
              fired_ = true;
              for (const char* file : {"pid", "child"}) {
                  std::ifstream in(folder / file);
                  pid_t id = 0;
                  if (in >> id && id > 1) ::kill(id, SIGKILL);
              }
          }) {}
    ~RunWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool fired() {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// The processes of a group that are still alive (a zombie has ended and only waits to be collected).
std::vector<pid_t> live_members(pid_t group) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Read plainly: a stream throws when the process ends during the read.
        const int fd = ::open((entry.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buffer[1024];
        const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (got <= 0) continue;
        const std::string stat(buffer, static_cast<std::size_t>(got));
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0, pgrp = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3) continue;
        if (pgrp == group && state != 'Z' && state != 'X') found.push_back(std::stoi(name));
    }
    return found;
}

class StoppingTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        write_example(examples.path() / "!0.exe", "true");
        write_example(examples.path() / "!1.exe", "true");
    }
    fs::path marker(const std::string& name) const { return examples.path() / name; }
    // An example that notes its id and group, writes a first line and then never ends by itself.
    void add_endless(const std::string& name, const std::string& extra = "") {
        write_example(examples.path() / name, "echo $$ > pid; cut -d' ' -f5 /proc/$$/stat > pgid\n" + extra +
                                                  "\necho partial\ntouch started\nwhile :; do sleep 0.05; done");
    }
    // Runs `act` once the example has started and the filter has passed its first line on into
    // Std~ (a slow filter may not have, when the example's marker appears); the pick returns when
    // the run has ended.
    void pick_and_then(const std::string& name, const std::function<void()>& act) {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            std::error_code no_file;
            if (!fs::exists(marker("started")) || fs::file_size(marker("Std~"), no_file) == 0 || no_file) return;
            poll.stop();
            act();
        });
        poll.start();
        pick(position_of(name));
        poll.stop();
    }
    pid_t group() const {
        std::ifstream in(marker("pgid"));
        pid_t id = 0;
        in >> id;
        return id;
    }
};

TEST_F(StoppingTest, EscStopsAnEndlessExampleWithEverythingItStartedWhereverTheFocusIs) {
    struct Case {
        const char* what;
        std::string extra;  // shell lines the example runs before its endless loop
        std::function<QWidget*()> focus;
    };
    const std::vector<Case> cases = {
        {"focus in the selector's field", "", [] { return Form1->ComboBox1->Combo()->lineEdit(); }},
        {"ignores SIGTERM, focus in the memo", "trap '' TERM", [] { return Form1->Memo1->Widget(); }},
        // The background child keeps the pipe to the filter open.
        {"a background child holds the pipe", "sleep 30 & echo $! > child",
         [] { return Form1->Font_button->Widget(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.Clear();
        for (const char* file : {"started", "pid", "child", "pgid"}) fs::remove(marker(file));
        add_endless("endless.exe", c.extra);
        use_examples();
        RunWatchdog watchdog(examples.path(), 10s);
        std::string label_during;
        bool wait_cursor = false;
        const auto start = std::chrono::steady_clock::now();
        pick_and_then("endless.exe", [&] {
            label_during = excuse();
            wait_cursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QWidget* target = c.focus();
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_FALSE(watchdog.fired()) << "Esc did not stop the run";
        EXPECT_LT(seconds, 10.0);
        EXPECT_EQ(label_during, "running endless.exe, Esc stops it");
        EXPECT_TRUE(wait_cursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor goes with the run";
        EXPECT_EQ(memo_lines(), Lines({"partial"})) << "what Std~ held when the run stopped";
        EXPECT_EQ(excuse(), "output of endless.exe (stopped)");
        EXPECT_EQ(last_run().end, RunEnd::stopped);
        EXPECT_TRUE(Form1->Button_Src->Visible());
        EXPECT_EQ(Form1->Button_Src->Caption(), "Source?");
        EXPECT_TRUE(presenter.Dialogs().empty());
        EXPECT_TRUE(live_members(group()).empty()) << "a process of the run's group is still there";
    }
}

TEST_F(StoppingTest, ClosingTheWindowStopsTheRunAndClosesWithoutABox) {
    add_endless("endless.exe", "sleep 30 & echo $! > child");
    use_examples();
    RunWatchdog watchdog(examples.path(), 10s);
    pick_and_then("endless.exe", [] { Form1->Widget()->close(); });
    ASSERT_FALSE(watchdog.fired()) << "closing the window did not stop the run";
    EXPECT_FALSE(Form1->Widget()->isVisible()) << "the window closes once the run has stopped";
    EXPECT_EQ(last_run().end, RunEnd::window_closed);
    EXPECT_TRUE(presenter.Dialogs().empty());
    EXPECT_TRUE(live_members(group()).empty());
}

TEST_F(StoppingTest, DuringARunTheWindowResizesAndScrollsAndDropsOtherInput) {
    // Enough lines that the memo has somewhere to scroll to.
    constexpr int lines = 300;
    add_endless("endless.exe", "seq " + std::to_string(lines));
    write_example(examples.path() / "other.exe", "touch other_ran; echo other");
    use_examples();
    RunWatchdog watchdog(examples.path(), 20s);
    QWidget* window = Form1->Widget();
    const int memo_width = Form1->Memo1->Widget()->width();
    const int window_width = window->width();
    int memo_width_after_resize = 0;
    int scrolled_to = 0;
    presenter.AnswerFont(Form1->Memo1->Font());
    bool all_lines_shown = false;
    pick_and_then("endless.exe", [&] {
        // The follower shows them at its next refresh, however late a busy machine makes it.
        all_lines_shown = QTest::qWaitFor([] { return Form1->Memo1->Lines().Count() > lines; }, 10000);
        window->resize(window_width + 100, window->height() + 50);
        QApplication::processEvents();
        memo_width_after_resize = Form1->Memo1->Widget()->width();

        // The memo's wheel scrolls; everything else is dropped.
        QsciScintilla* memo = Form1->Memo1->Editor();
        QWidget* viewport = memo->viewport();
        const QPoint at(20, 20);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * 3), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        scrolled_to = memo->verticalScrollBar()->value();

        QTest::mouseClick(Form1->Font_button->PushButton(), Qt::LeftButton);
        QLineEdit* field = Form1->ComboBox1->Combo()->lineEdit();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "other.exe");
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    ASSERT_FALSE(watchdog.fired());
    QApplication::processEvents();
    ASSERT_TRUE(all_lines_shown) << "the memo never showed the example's lines during the run";
    EXPECT_EQ(memo_width_after_resize, memo_width + 100) << "the anchored memo follows the window";
    EXPECT_GT(scrolled_to, 0) << "the memo scrolls during a run";
    EXPECT_TRUE(dialogs(vcl::DialogKind::FontDialog).empty()) << "the click was dropped, not replayed";
    EXPECT_FALSE(fs::exists(marker("other_ran")));
    EXPECT_EQ(excuse(), "output of endless.exe (stopped)");
}

TEST_F(StoppingTest, WithoutARunEscReachesTheWidgets) {
    write_example(examples.path() / "quick.exe", "echo quick");
    use_examples();
    pick(position_of("quick.exe"));
    int seen = 0;
    struct EscCounter : QObject {
        int& seen;
        explicit EscCounter(int& s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ++seen;
            return false;
        }
    } counter(seen);
    QWidget* memo = Form1->Memo1->Widget();
    memo->installEventFilter(&counter);
    QTest::keyClick(memo, Qt::Key_Escape);
    memo->removeEventFilter(&counter);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(excuse(), "output of quick.exe");
}

}  // namespace
}  // namespace tamarel_test
