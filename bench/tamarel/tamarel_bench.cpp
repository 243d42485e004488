// Each of the browser's costly steps timed against the least that step could cost, in one run:
//   start-up to a shown window      vs  a minimal Qt window showing one line of text, both as fresh
//                                       processes (an empty window, which loads no fonts, for reference)
//   FillExampleList on a big folder vs  ls -f | grep -ci '\.exe$'
//   a big capture file to the first  vs  QPlainTextEdit::setPlainText of the same text, word wrap
//   painted screen of the memo           on (time and peak memory), and a bare read of the file;
//                                        each in a process of its own. Then the memo's layout of the
//                                        rest in idle time: its CPU seconds and the worst lateness
//                                        of a 10 ms timer meanwhile
//   one run of a trivial example    vs  sh -c 'x.exe | nulstrip > Std~' on its own
//   the same command on the live wait (the window goes on meanwhile) vs the same bare sh -c
//   the user's path: a pick, in the real  vs  QPlainTextEdit::setPlainText of the output the run
//   window, of a compiled example that        left, word wrap on, in a process of its own (time
//   prints MIB MiB of 80-byte lines, and      and peak memory); meanwhile a 10 ms timer's
//   of one that prints a 20 MB line: to       lateness, during the run and after it until the
//   the first painted screen of output,       layout in idle time is over (99th percentile and
//   and from the run's end to the last        worst), and the window's peak memory
//   line shown with nothing left to load
// The fastest of several tries counts: a busy machine only ever makes a try slower.
#include "morla1/Form1.h"

#include "vcl/ComboBox.h"
#include "vcl/Label.h"
#include "vcl/Memo.h"

#include "vcl/Application.h"
#include "vcl/LiveCommand.h"

#include <Qsci/qsciscintilla.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rtl/FileReader.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double best_ms(int tries, const std::function<void()>& step) {
    double best = 1e300;
    for (int i = 0; i < tries; ++i) {
        const auto start = Clock::now();
        step();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// Starts a program and waits for it; standard output goes to /dev/null.
void run_process(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (env.empty())
        for (char** e = environ; *e; ++e) envp.push_back(*e);
    else
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::perror(args[0].c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}

void report(const char* what, const char* ours, double our_ms, const char* peer, double peer_ms) {
    std::printf("%-40s %-18s %9.1f ms   %-31s %9.1f ms   %5.2fx\n", what, ours, our_ms, peer, peer_ms,
                our_ms / peer_ms);
}

// ---- child modes: a window on screen, then gone ----

int show_and_quit(QWidget* window) {
    window->show();
    const bool exposed = QTest::qWaitForWindowExposed(window, 10000);
    std::fflush(stdout);
    // Straight out: the start-up is what is measured, not the teardown.
    ::_exit(exposed ? 0 : 1);
}

int child_browser(int argc, char** argv) {
    QApplication app(argc, argv);
    vcl::Application.Initialize();
    vcl::Application.CreateForm(Form1);
    return show_and_quit(Form1->Widget());
}

int child_minimal(int argc, char** argv, bool with_text) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 419);
    QLabel label("Output Here", &window);
    label.setVisible(with_text);
    return show_and_quit(&window);
}

// ---- the measurements ----

void measure_start_up(const std::string& self) {
    const double browser = best_ms(10, [&] { run_process({self, "--child-browser"}); });
    const double minimal = best_ms(10, [&] { run_process({self, "--child-minimal"}); });
    const double empty = best_ms(10, [&] { run_process({self, "--child-empty"}); });
    report("start-up to a shown window", "Tamarel window", browser, "minimal window with a text", minimal);
    report("  (for reference)", "Tamarel window", browser, "empty window, no fonts", empty);
}

void measure_listing(const fs::path& dir, int entries) {
    fs::create_directory(dir);
    const char* const exe_forms[] = {"ex%06d.exe", "EX%06d.EXE", "Ex%06d.Exe", "ex%06d.eXe"};
    char name[32];
    for (int i = 0; i < entries; ++i) {
        if (i % 2 == 0)
            std::snprintf(name, sizeof name, exe_forms[(i / 2) % 4], i);
        else
            std::snprintf(name, sizeof name, "note%06d.txt", i);
        const int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
    fs::current_path(dir);
    const double fill = best_ms(5, [] { Form1->FillExampleList(); });
    const int listed = Form1->ComboBox1->Items().Count();
    const double ls = best_ms(5, [] { run_process({"/bin/sh", "-c", "ls -f | grep -ci '\\.exe$'"}); });
    char what[64];
    std::snprintf(what, sizeof what, "listing %d entries (%d listed)", entries, listed);
    report(what, "FillExampleList", fill, "ls -f | grep -ci '\\.exe$'", ls);
}

void write_big_file(const fs::path& file, int mib) {
    std::ofstream out(file, std::ios::binary);
    const std::size_t size = static_cast<std::size_t>(mib) * 1024 * 1024;
    std::string line;
    for (std::size_t written = 0, n = 0; written < size; written += line.size(), ++n) {
        line = std::to_string(n) + ": the quick brown fox jumps over the lazy dog 0123456789 abcdefghij\r\n";
        out << line;
    }
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peak_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Child: the file into the real window's memo, up to its first painted screen; then the layout of
// the rest in idle time, while a 10 ms timer keeps count of how late it fires. Prints
// "first-screen-ms peak-mib layout-cpu-s worst-late-ms lines".
int child_load_memo(int argc, char** argv, const char* file) {
    QApplication app(argc, argv);
    vcl::Application.Initialize();
    vcl::Application.CreateForm(Form1);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->Widget(), 10000)) return 1;
    QWidget* view = Form1->Memo1->Editor()->viewport();
    const auto start = Clock::now();
    Form1->Memo1->Lines().LoadFromFile(file);
    view->repaint();
    const double first_screen = ms_since(start);
    const double peak_at_first_screen = peak_rss_mib();

    // Idle-time layout is over when the process has stopped using the processor.
    const double cpu_start = cpu_seconds();
    double worst_late = 0, cpu_at_last_check = cpu_start;
    auto last_tick = Clock::now(), last_check = Clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worst_late = std::max(worst_late, ms_since(last_tick) - 10.0);
        last_tick = Clock::now();
        if (ms_since(last_check) < 500) return;
        const double cpu = cpu_seconds();
        const bool idle = cpu - cpu_at_last_check < 0.05;
        cpu_at_last_check = cpu;
        last_check = Clock::now();
        if (idle || cpu - cpu_start > 300) app.quit();
    });
    tick.start();
    app.exec();
    std::printf("%.1f %.1f %.2f %.1f %d\n", first_screen, std::max(peak_at_first_screen, peak_rss_mib()),
                cpu_at_last_check - cpu_start, worst_late, Form1->Memo1->Lines().Count());
    std::fflush(stdout);
    ::_exit(0);
}

// Child: the peer, a bare QPlainTextEdit of the memo's size, word wrap on. Prints "ms peak-mib".
int child_load_plain(int argc, char** argv, const char* file) {
    QApplication app(argc, argv);
    QPlainTextEdit bare;
    bare.resize(618, 305);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare, 10000)) return 1;
    const auto start = Clock::now();
    QFile in(QString::fromLocal8Bit(file));
    if (!in.open(QIODevice::ReadOnly)) return 1;
    bare.setPlainText(QString::fromUtf8(in.readAll()));
    bare.viewport()->repaint();
    std::printf("%.1f %.1f\n", ms_since(start), peak_rss_mib());
    std::fflush(stdout);
    ::_exit(0);
}

// Child: the floor, reading the file into memory. Prints "ms".
int child_read(const char* file) {
    const auto start = Clock::now();
    const std::string bytes = rtl::LoadFile(file);
    std::printf("%.1f %zu\n", ms_since(start), bytes.size());
    return 0;
}

// The figures a child prints; with `limit_s`, none when it has not finished by then.
std::vector<double> child_figures(const std::string& self, const char* mode, const fs::path& file,
                                  const std::string& more = {}, int limit_s = 0) {
    const std::string command =
        (limit_s > 0 ? "timeout --foreground -s KILL " + std::to_string(limit_s) + " " : std::string()) + "'" + self +
        "' " + mode + " '" + file.string() + "'" + more;
    FILE* out = ::popen(command.c_str(), "r");
    std::vector<double> figures;
    double figure = 0;
    while (out && std::fscanf(out, "%lf", &figure) == 1) figures.push_back(figure);
    const int status = out ? ::pclose(out) : -1;
    if (limit_s > 0 && status != 0) return {};
    if (status != 0 || figures.empty()) {
        std::fprintf(stderr, "tamarel_bench: %s failed\n", mode);
        std::exit(1);
    }
    return figures;
}

void measure_loading(const std::string& self, const fs::path& file, int mib) {
    write_big_file(file, mib);
    const std::vector<double> read = child_figures(self, "--child-read", file);
    const std::vector<double> plain = child_figures(self, "--child-load-plain", file);
    const std::vector<double> memo = child_figures(self, "--child-load-memo", file);
    char what[64];
    std::snprintf(what, sizeof what, "%d MiB (%.0f lines) to first screen", mib, memo.at(4));
    report(what, "Memo1 LoadFromFile", memo.at(0), "read + setPlainText, wrapped", plain.at(0));
    report("  the same against the bare read", "Memo1 LoadFromFile", memo.at(0), "read of the file", read.at(0));
    std::printf("%-40s %-18s %9.0f MiB  %-31s %9.0f MiB  %5.2fx\n", "  peak memory", "Memo1", memo.at(1),
                "QPlainTextEdit", plain.at(1), memo.at(1) / plain.at(1));
    std::printf("%-40s %-18s %9.2f s\n", "  layout of the rest in idle time", "CPU", memo.at(2));
    std::printf("%-40s %-18s %9.1f ms\n", "  worst lateness of a 10 ms timer", "meanwhile", memo.at(3));
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

// Calls back on every paint of a widget, before it paints.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> on_paint) : on_paint_(std::move(on_paint)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) on_paint_();
        return false;
    }

private:
    std::function<void()> on_paint_;
};

// Child: the real window, started as the program starts it, in the example folder `dir`; the
// example `name` picked with the keys, as a user picks it. Prints "first-screen-ms
// end-to-last-line-ms peak-mib late-p99-during late-worst-during late-p99-after late-worst-after
// layout-cpu-s lines"; a first screen is one whose top line begins with `prefix`.
int child_pick(int argc, char** argv, const std::string& dir, const std::string& name, const std::string& prefix) {
    QApplication app(argc, argv);
    vcl::Application.Initialize();
    fs::current_path(dir);
    vcl::Application.CreateForm(Form1);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->Widget(), 10000)) return 1;
    program_directory = dir + "/";
    Form1->EnterDirectory();
    Form1->FillExampleList();
    int position = -1;
    for (std::int32_t i = 0; i < Form1->ComboBox1->Items().Count(); ++i)
        if (Form1->ComboBox1->Items().Strings(i) == name) position = i;
    if (position < 0) return 1;
    vcl::TMemo& memo = *Form1->Memo1;
    QsciScintilla* view = memo.Editor();

    Clock::time_point picked_at, first_at, end_at, last_at;
    bool picked = false, first = false, ended = false, last = false;
    auto top_line_shows_output = [&] {
        const long top = view->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE,
                                             view->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
        const long start = view->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(top));
        const long length =
            std::min<long>(view->SendScintilla(QsciScintilla::SCI_LINELENGTH, static_cast<unsigned long>(top)),
                           static_cast<long>(prefix.size()));
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        view->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, start, start + length, text.data());
        text.resize(static_cast<std::size_t>(length));
        return text == prefix;
    };
    PaintWatch watch([&] {
        if (picked && !first && top_line_shows_output()) {
            first = true;
            first_at = Clock::now();
        }
        // The output's final view: its end when the memo followed the run, its start when the run
        // was over before the memo first looked (as a load of the finished file shows it).
        if (ended && !last && !memo.Loading() &&
            (memo.ShowsEnd() || view->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE) == 0)) {
            last = true;
            last_at = Clock::now();
        }
    });
    view->viewport()->installEventFilter(&watch);

    std::vector<double> late_during, late_after;
    double cpu_at_check = 0, cpu_at_last = 0;
    auto last_tick = Clock::now(), last_check = Clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        const double late = std::chrono::duration<double, std::milli>(now - last_tick).count() - 10.0;
        last_tick = now;
        if (!picked) return;
        (ended ? late_after : late_during).push_back(std::max(0.0, late));
        if (!ended && Form1->Label_Excuse->Caption().rfind("running", 0) != 0) {
            ended = true;
            end_at = now;
        }
        if (!last || ms_since(last_check) < 500) return;
        // The layout in idle time is over when the process has stopped using the processor.
        const double cpu = cpu_seconds();
        if (cpu_at_last == 0) cpu_at_last = cpu;
        const bool idle = cpu - cpu_at_check < 0.05;
        cpu_at_check = cpu;
        last_check = now;
        if (idle || ms_since(last_at) > 120000) app.quit();
    });
    tick.start();
    QTimer::singleShot(300, [&] {
        QComboBox* combo = Form1->ComboBox1->Combo();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_F4);
        QAbstractItemView* list = combo->view();
        int row = list->currentIndex().row();
        for (; row < position; ++row) QTest::keyClick(list, Qt::Key_Down);
        for (; row > position; --row) QTest::keyClick(list, Qt::Key_Up);
        picked = true;
        picked_at = Clock::now();
        last_tick = picked_at;
        QTest::keyClick(list, Qt::Key_Return);  // the run goes on in here
    });
    app.exec();
    const auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.2f %d\n", first ? ms(picked_at, first_at) : -1.0,
                last ? ms(end_at, last_at) : -1.0, peak_rss_mib(), percentile(late_during, 0.99),
                percentile(late_during, 1.0), percentile(late_after, 0.99), percentile(late_after, 1.0),
                cpu_at_check - cpu_at_last, memo.Lines().Count());
    std::fflush(stdout);
    ::_exit(0);
}

void report_late(const char* when, double p99, double worst) {
    std::printf("%-40s %-18s p99 %6.1f ms, worst %6.1f ms   (goal: p99 <= 100 ms, worst <= 250 ms)\n", when,
                "10 ms timer late", p99, worst);
}

// A folder to pick from: the filter, two entries at the built-in positions, and the writer as
// big.exe and line.exe.
void make_pick_folder(const fs::path& dir, const std::string& nulstrip, const std::string& writer) {
    fs::create_directory(dir);
    fs::create_symlink(nulstrip, dir / "nulstrip");
    // The first two entries show the built-in example and run nothing.
    for (const char* name : {"!0.exe", "!1.exe"}) {
        std::ofstream(dir / name) << "#!/bin/sh\ntrue\n";
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    fs::create_symlink(writer, dir / "big.exe");
    fs::create_symlink(writer, dir / "line.exe");
}

// The user's path: picks of a big example and of one long line, each against a bare load of the
// output it left.
void measure_picks(const std::string& self, const fs::path& dir, const std::string& nulstrip, const std::string& writer,
                   int mib) {
    make_pick_folder(dir, nulstrip, writer);
    const fs::path output = dir / "Std~";

    const std::string bytes = std::to_string(static_cast<long long>(mib) << 20);
    ::setenv("TAMAREL_BENCH_BYTES", bytes.c_str(), 1);
    const std::vector<double> big = child_figures(self, "--child-pick", dir, " big.exe 'line '");
    const std::vector<double> bare = child_figures(self, "--child-load-plain", output);
    char what[96];
    std::snprintf(what, sizeof what, "pick of a %d MiB example (%.0f lines)", mib, big.at(8));
    std::printf("%s\n", what);
    report("  to first screen (goal <= 0.2x)", "Tamarel window", big.at(0), "QPlainTextEdit load", bare.at(0));
    report("  run's end to last line (goal <= 0.5x)", "Tamarel window", big.at(1), "QPlainTextEdit load", bare.at(0));
    std::printf("%-40s %-18s %9.0f MiB  %-31s %9.0f MiB  %5.2fx\n", "  peak memory (goal <= 0.6x)", "Tamarel window",
                big.at(2), "QPlainTextEdit", bare.at(1), big.at(2) / bare.at(1));
    report_late("  during the run", big.at(3), big.at(4));
    report_late("  after it, layout included", big.at(5), big.at(6));
    std::printf("%-40s %-18s %9.2f s\n", "  layout in idle time after the run", "CPU", big.at(7));

    ::setenv("TAMAREL_BENCH_BYTES", "20000000", 1);
    const std::vector<double> line = child_figures(self, "--child-pick", dir, " line.exe x");
    std::printf("pick of an example printing a 20 MB line\n");
    std::printf("%-40s %-18s %9.1f ms   (goal <= 2000 ms)\n", "  to first screen", "Tamarel window", line.at(0));
    std::printf("%-40s %-18s %9.1f ms\n", "  run's end to last line", "Tamarel window", line.at(1));
    constexpr int bare_limit_s = 120;
    const std::vector<double> bare_line = child_figures(self, "--child-load-plain", output, {}, bare_limit_s);
    if (bare_line.empty())
        std::printf("%-40s %-18s  not done after %d s\n", "  the same line", "QPlainTextEdit", bare_limit_s);
    else
        std::printf("%-40s %-18s %9.1f ms, %.0f MiB\n", "  the same line", "QPlainTextEdit", bare_line.at(0),
                    bare_line.at(1));
    std::printf("%-40s %-18s %9.0f MiB\n", "  peak memory", "Tamarel window", line.at(2));
    report_late("  during the run", line.at(3), line.at(4));
    report_late("  after it, layout included", line.at(5), line.at(6));
    ::unsetenv("TAMAREL_BENCH_BYTES");
}

// A flood with the output limit off: the browser's memory while an example writes gigabytes. The
// memo keeps a window during the run and a part of the file after it, so the peak stays bounded
// whatever the size.
void measure_flood(const std::string& self, const fs::path& dir, const std::string& nulstrip,
                   const std::string& writer) {
    make_pick_folder(dir, nulstrip, writer);
    const char* mib_text = std::getenv("TAMAREL_BENCH_FLOOD_MIB");
    const long long mib = mib_text ? std::atoll(mib_text) : 3072;
    ::setenv("TAMAREL_BENCH_BYTES", std::to_string(mib << 20).c_str(), 1);
    ::setenv("TAMAREL_OUTPUT_LIMIT", "0", 1);
    const std::vector<double> flood = child_figures(self, "--child-pick", dir, " big.exe 'line '");
    ::unsetenv("TAMAREL_OUTPUT_LIMIT");
    ::unsetenv("TAMAREL_BENCH_BYTES");
    std::error_code ignored;
    const auto written = static_cast<double>(fs::file_size(dir / "Std~", ignored)) / (1 << 20);
    fs::remove(dir / "Std~", ignored);
    std::printf("flood of %lld MiB with the output limit off (%.0f MiB in Std~)\n", mib, written);
    std::printf("%-40s %-18s %9.0f MiB\n", "  peak memory", "Tamarel window", flood.at(2));
    std::printf("%-40s %-18s %9.1f ms\n", "  to first screen", "Tamarel window", flood.at(0));
    std::printf("%-40s %-18s %9.1f ms\n", "  run's end to last line", "Tamarel window", flood.at(1));
    report_late("  during the run", flood.at(3), flood.at(4));
    report_late("  after it, layout included", flood.at(5), flood.at(6));
}

void measure_run(const fs::path& dir, const std::string& nulstrip) {
    fs::create_directory(dir);
    {
        std::ofstream script(dir / "x.exe");
        script << "#!/bin/sh\necho hello\n";
    }
    fs::permissions(dir / "x.exe", fs::perms::owner_all);
    fs::create_symlink(nulstrip, dir / "nulstrip");
    fs::current_path(dir);
    const double ours = best_ms(20, [] { run_example("x.exe"); });
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        env.push_back(entry.rfind("PATH=", 0) == 0 ? "PATH=.:" + entry.substr(5) : entry);
    }
    const double sh = best_ms(20, [&] { run_process({"/bin/sh", "-c", "x.exe | nulstrip > Std~"}, env); });
    report("one run of a trivial example", "run_example", ours, "sh -c 'x.exe | nulstrip > Std~'", sh);
    vcl::TLiveCommand live(Form1->Memo1->Widget());
    const double waited = best_ms(20, [&] { live.Run("./x.exe | nulstrip > Std~", dir.string()); });
    report("same run, live wait (goal <= 1.3x)", "TLiveCommand::Run", waited, "sh -c 'x.exe | nulstrip > Std~'", sh);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--child-browser") return child_browser(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "--child-minimal") return child_minimal(argc, argv, true);
    if (argc >= 2 && std::string(argv[1]) == "--child-empty") return child_minimal(argc, argv, false);
    if (argc >= 3 && std::string(argv[1]) == "--child-load-memo") return child_load_memo(argc, argv, argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "--child-load-plain") return child_load_plain(argc, argv, argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "--child-read") return child_read(argv[2]);
    if (argc >= 5 && std::string(argv[1]) == "--child-pick") return child_pick(argc, argv, argv[2], argv[3], argv[4]);
    if (argc < 5) {
        std::fprintf(stderr, "usage: tamarel_bench NULSTRIP WRITER ENTRIES MIB\n");
        return 2;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string nulstrip = fs::absolute(argv[1]).string();
    const std::string writer = fs::absolute(argv[2]).string();
    const int entries = std::atoi(argv[3]);
    const int mib = std::atoi(argv[4]);

    char pattern[] = "/tmp/tamarel-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path tmp = pattern;

    // TAMAREL_BENCH_STEPS names the steps to take (start-up, loading, picks, flood, listing, run); all by default.
    const char* steps_text = std::getenv("TAMAREL_BENCH_STEPS");
    const std::string steps = steps_text ? std::string(",") + steps_text + "," : std::string();
    auto step = [&](const char* name) {
        return steps.empty() || steps.find(std::string(",") + name + ",") != std::string::npos;
    };

    std::printf("%-40s %-18s %12s   %-31s %12s   %6s\n", "step", "ours", "", "floor", "", "ratio");
    std::fflush(stdout);
    if (step("start-up")) measure_start_up(self);
    if (step("loading")) measure_loading(self, tmp / "Std~", mib);
    std::fflush(stdout);
    if (step("picks")) measure_picks(self, tmp / "picks", nulstrip, writer, mib);
    std::fflush(stdout);
    if (step("flood")) measure_flood(self, tmp / "flood", nulstrip, writer);
    std::fflush(stdout);
    if (step("listing") || step("run")) {
        QApplication app(argc, argv);
        vcl::Application.Initialize();
        Form1 = new TForm1(nullptr);
        Form1->Show();
        if (step("listing")) measure_listing(tmp / "listing", entries);
        if (step("run")) measure_run(tmp / "run", nulstrip);
        fs::current_path("/");
        delete Form1;
        Form1 = nullptr;
    }
    fs::remove_all(tmp);
    return 0;
}
