// Each of the browser's costly steps timed against the least that step could cost, in one run:
//   start-up to a shown window      vs  a minimal Qt window showing one line of text, both as fresh
//                                       processes (an empty window, which loads no fonts, for reference)
//   FillExampleList on a big folder vs  ls -f | grep -ci '\.exe$'
//   loading a big capture file      vs  QPlainTextEdit::setPlainText of the same text
//   one run of a trivial example    vs  sh -c 'x.exe | nulstrip > Std~' on its own
//   the same command on the live wait (the window goes on meanwhile) vs the same bare sh -c
// The fastest of several tries counts: a busy machine only ever makes a try slower.
#include "morla1/Form1.h"

#include "vcl/Application.h"
#include "vcl/LiveCommand.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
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

#include <fcntl.h>
#include <spawn.h>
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

void measure_loading(const fs::path& file, int mib) {
    {
        std::ofstream out(file, std::ios::binary);
        const std::size_t size = static_cast<std::size_t>(mib) * 1024 * 1024;
        std::string line;
        for (std::size_t written = 0, n = 0; written < size; written += line.size(), ++n) {
            line = std::to_string(n) + ": the quick brown fox jumps over the lazy dog 0123456789 abcdefghij\r\n";
            out << line;
        }
    }
    const double memo = best_ms(3, [&] { Form1->Memo1->Lines().LoadFromFile(file.string()); });
    const int lines = Form1->Memo1->Lines().Count();
    Form1->Memo1->Lines().Clear();

    QPlainTextEdit bare;
    bare.resize(618, 305);
    bare.show();
    const QString path = QString::fromStdString(file.string());
    const double peer = best_ms(3, [&] {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) std::exit(1);
        bare.setPlainText(QString::fromUtf8(in.readAll()));
    });
    char what[64];
    std::snprintf(what, sizeof what, "loading %d MiB (%d lines)", mib, lines);
    report(what, "Memo1 LoadFromFile", memo, "read + setPlainText", peer);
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
    if (argc < 4) {
        std::fprintf(stderr, "usage: tamarel_bench NULSTRIP ENTRIES MIB\n");
        return 2;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string nulstrip = fs::absolute(argv[1]).string();
    const int entries = std::atoi(argv[2]);
    const int mib = std::atoi(argv[3]);

    char pattern[] = "/tmp/tamarel-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path tmp = pattern;

    std::printf("%-40s %-18s %12s   %-31s %12s   %6s\n", "step", "ours", "", "floor", "", "ratio");
    measure_start_up(self);
    {
        QApplication app(argc, argv);
        vcl::Application.Initialize();
        Form1 = new TForm1(nullptr);
        Form1->Show();
        measure_listing(tmp / "listing", entries);
        measure_loading(tmp / "Std~", mib);
        measure_run(tmp / "run", nulstrip);
        fs::current_path("/");
        delete Form1;
        Form1 = nullptr;
    }
    fs::remove_all(tmp);
    return 0;
}
