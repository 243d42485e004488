// Examples that print a lot, fast: the window answers all the while, during the run and after
// it, and then holds the whole output.
#include "browser_fixture.h"

#include "vcl/LineText.h"
#include "vcl/Memo.h"

#include <Qsci/qsciscintilla.h>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace tamarel_test {
namespace {

using Clock = std::chrono::steady_clock;

// Measures from another thread how long the window goes without answering: a zero-length timer
// fires whenever the window's thread gets back to its events. A window that stays away for
// minutes ends the test program rather than hang it.
class Watchdog {
public:
    Watchdog() {
        QObject::connect(&tick_, &QTimer::timeout, [this] { last_ = now(); });
        tick_.start(0);
        thread_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const std::int64_t away = now() - last_;
                worst_ = std::max<std::int64_t>(worst_, away);
                if (away > std::int64_t{120} * 1000) {
                    std::fprintf(stderr, "the window has not answered for two minutes\n");
                    std::_Exit(1);
                }
            }
        });
    }
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    double WorstSeconds() const { return static_cast<double>(worst_) / 1000.0; }

private:
    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }
    QTimer tick_;
    std::atomic<std::int64_t> last_{now()};
    std::atomic<std::int64_t> worst_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

constexpr int output_bytes = 20000000;
const std::string flood_line = "output of a fast example, a line long enough to wrap where the memo is narrow";

class BigOutputTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        write_example(examples.path() / "!0.exe", "true");
        write_example(examples.path() / "!1.exe", "true");
        write_example(examples.path() / "flood.exe",
                      "yes '" + flood_line + "' | head -c " + std::to_string(output_bytes));
        write_example(examples.path() / "line.exe",
                      "head -c " + std::to_string(output_bytes) + " /dev/zero | tr '\\000' x");
        use_examples();
    }
    // Picks the example and waits, the window answering meanwhile, until the run has ended and
    // the memo has the whole output ready; then a moment more for the layout after it.
    void pick_and_wait(const std::string& name) {
        pick(position_of(name));
        EXPECT_TRUE(QTest::qWaitFor([] { return !Form1->Memo1->Loading(); }, 120000));
        QTest::qWait(1000);
    }
    Watchdog watchdog;
};

TEST_F(BigOutputTest, AFastFloodOfLinesLeavesTheWindowAnsweringAndShowsWhole) {
    pick_and_wait("flood.exe");
    EXPECT_LT(watchdog.WorstSeconds(), 5.0) << "the window stopped answering";
    EXPECT_EQ(excuse(), "output of flood.exe");
    const int line_bytes = static_cast<int>(flood_line.size()) + 1;
    vcl::TMemoLines& lines = Form1->Memo1->Lines();
    ASSERT_EQ(lines.Count(), (output_bytes + line_bytes - 1) / line_bytes);
    EXPECT_EQ(lines.Strings(0), flood_line);
    EXPECT_EQ(lines.Strings(lines.Count() - 2), flood_line);
    EXPECT_EQ(lines.Strings(lines.Count() - 1), flood_line.substr(0, output_bytes % line_bytes));
}

TEST_F(BigOutputTest, AnEndlessLineLeavesTheWindowAnsweringAndShowsCutButReadsWhole) {
    pick_and_wait("line.exe");
    EXPECT_LT(watchdog.WorstSeconds(), 5.0) << "the window stopped answering";
    EXPECT_EQ(excuse(), "output of line.exe");
    vcl::TMemoLines& lines = Form1->Memo1->Lines();
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.Strings(0), std::string(output_bytes, 'x'));
    EXPECT_EQ(Form1->Memo1->Editor()->text().toStdString(),
              std::string(vcl::LineCutBytes, 'x') + std::string(vcl::LineCutMarker));
}

}  // namespace
}  // namespace tamarel_test
