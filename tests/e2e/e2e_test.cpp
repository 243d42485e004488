// Starts the built browser on a virtual X server in a program folder of its own, picks an example
// with real key presses, and compares what the memo shows with the capture file.
#include "test_support/child_process.h"
#include "test_support/env_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::read_file;
using test_support::Stream;
using test_support::TempDir;

std::optional<fs::path> find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const fs::path candidate = fs::path(list.substr(start, end - start)) / name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Options for a program started in `cwd` with this test's own standard streams and `env` changed.
test_support::ChildOptions in_folder(const fs::path& cwd, std::vector<std::string> env = {}) {
    return {.env = std::move(env), .cwd = cwd, .input = Stream::inherited(), .output = Stream::inherited()};
}

// Ends the test, and the processes it started, should anything hang: this runs in CI.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (done_cv_.wait_for(lock, limit, [this] { return done_; })) return;
              test_support::kill_every_child();
              std::fprintf(stderr, "end-to-end test: no result within %lld s, stopped\n",
                           static_cast<long long>(limit.count()));
              std::_Exit(1);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

// Runs a shell command line with a time limit and returns its standard output.
std::string output_of(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen(("timeout 20 " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    const int rc = ::pclose(pipe);
    if (status) *status = rc;
    return out;
}

void xdotool(const std::string& args) {
    int status = 0;
    output_of("xdotool " + args, &status);
    ASSERT_EQ(status, 0) << "xdotool " << args;
}

template <typename Ready>
bool wait_for(Ready ready, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return ready();
}

std::string without_final_line_breaks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

TEST(EndToEnd, PickingAnExampleWithTheKeyboardShowsItsFilteredOutput) {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!find_program(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    const Watchdog watchdog(150s);

    // The program folder: the browser lists and runs what lies beside its own program file, which
    // it learns from the system, so it is a copy and not a link.
    TempDir program_folder;
    TempDir start_folder;
    const fs::path bin = TAMAREL_BIN_DIR;
    fs::copy_file(bin / "Tamarel", program_folder.path() / "Tamarel");
    fs::create_symlink(bin / "nulstrip", program_folder.path() / "nulstrip");
    for (const char* example : {"accumulate", "algo_sort", "nul_chars", "set_algebra"}) {
        fs::copy_file(bin / (std::string(example) + ".exe"), program_folder.path() / (std::string(example) + ".exe"));
        fs::copy_file(bin / (std::string(example) + ".cpp"), program_folder.path() / (std::string(example) + ".cpp"));
    }

    // An example that never ends by itself, last in the list: a real Esc stops it.
    const fs::path endless = program_folder.path() / "zz_endless.exe";
    test_support::write_file(endless, "#!/bin/sh\necho $$ > endless_pid\necho partial\nwhile :; do sleep 0.1; done\n",
                             fs::perms::owner_all);

    // The X server picks a free display itself and writes its number to the pipe once it is ready,
    // so no other server running on this machine can be mistaken for ours.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ChildProcess xserver({find_program("Xvfb")->string(), "-displayfd", std::to_string(ready[1]), "-screen", "0",
                          "1024x768x24", "-nolisten", "tcp"},
                         in_folder(start_folder.path()));
    ::close(ready[1]);
    std::string number;
    pollfd wait_ready{ready[0], POLLIN, 0};
    for (char c = 0;
         number.find('\n') == std::string::npos && ::poll(&wait_ready, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1;)
        number += c;
    ::close(ready[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "the X server did not report a display";
    const std::string display = ":" + number.substr(0, number.find('\n'));
    const test_support::EnvScope display_scope("DISPLAY", display);

    ChildProcess browser({(program_folder.path() / "Tamarel").string()},
                         in_folder(start_folder.path(), {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}));

    std::string window;
    ASSERT_TRUE(wait_for(
        [&] {
            const std::string found = output_of("xdotool search --onlyvisible --name '^wyx hack of morla1'");
            window = found.substr(0, found.find('\n'));
            return !window.empty();
        },
        30s))
        << "the browser's window did not appear";

    const std::string title = without_final_line_breaks(output_of("xdotool getwindowname " + window));
    EXPECT_EQ(title.rfind("wyx hack of morla1.*       ", 0), 0u) << title;

    std::smatch size;
    const std::string geometry = output_of("xdotool getwindowgeometry " + window);
    ASSERT_TRUE(std::regex_search(geometry, size, std::regex("Geometry: (\\d+)x(\\d+)"))) << geometry;
    const int width = std::stoi(size[1]);

    // Into the selector's text field (anchored to the window's right edge), open its list, two
    // entries down, Enter: nul_chars.exe, the third of the sorted list.
    xdotool("mousemove --window " + window + " " + std::to_string(width - 66) + " 31 click 1");
    xdotool("key F4");
    std::this_thread::sleep_for(300ms);
    xdotool("key Down Down Return");

    const fs::path capture = program_folder.path() / "Std~";
    ASSERT_TRUE(wait_for([&] { return fs::exists(capture) && fs::file_size(capture) > 0; }, 30s))
        << "the example's output was not captured in the program folder";
    EXPECT_FALSE(fs::exists(start_folder.path() / "Std~"));
    const std::string captured = read_file(capture);
    EXPECT_EQ(captured.find('\0'), std::string::npos) << "the filter drops zero bytes";
    EXPECT_NE(captured.find("streamed as char: []\r\n"), std::string::npos) << captured;

    // What the memo shows, through the clipboard: select all of it and copy.
    xdotool("mousemove --window " + window + " 100 150 click 1");
    xdotool("key ctrl+a ctrl+c");
    std::string shown;
    wait_for(
        [&] {
            shown = output_of(std::string("env QT_QPA_PLATFORM=xcb ") + E2E_CLIPBOARD_READER);
            return !shown.empty();
        },
        20s);
    // The copy ends its lines as this host does, though the file holds CR LF.
    auto as_lf = [](std::string text) {
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
        return text;
    };
    EXPECT_EQ(shown.find('\r'), std::string::npos) << "copied text ends its lines with LF";
    EXPECT_EQ(without_final_line_breaks(shown), without_final_line_breaks(as_lf(captured)));

    // The source button (left, under the title) shows the example's source in the memo.
    xdotool("mousemove --window " + window + " 45 32 click 1");
    const std::string source = read_file(program_folder.path() / "nul_chars.cpp");
    EXPECT_TRUE(wait_for(
        [&] {
            xdotool("mousemove --window " + window + " 100 150 click 1");
            xdotool("key ctrl+a ctrl+c");
            shown = output_of(std::string("env QT_QPA_PLATFORM=xcb ") + E2E_CLIPBOARD_READER);
            return without_final_line_breaks(as_lf(shown)) == without_final_line_breaks(as_lf(source));
        },
        20s))
        << shown;

    // A picture of the window with the coloured source, for the build and, on request, the README.
    if (find_program("import")) {
        xdotool("mousemove --window " + window + " 100 150 click 1");
        xdotool("key ctrl+Home");
        std::this_thread::sleep_for(500ms);
        const fs::path picture = fs::path(TAMAREL_BUILD_DIR) / "e2e-screenshot.png";
        output_of("import -window " + window + " " + picture.string());
        EXPECT_TRUE(fs::exists(picture));
        if (std::getenv("TAMAREL_UPDATE_SCREENSHOT") != nullptr) {
            fs::create_directories(fs::path(TAMAREL_SOURCE_DIR) / "docs");
            fs::copy_file(picture, fs::path(TAMAREL_SOURCE_DIR) / "docs" / "screenshot.png",
                          fs::copy_options::overwrite_existing);
        }
    }
    // Pick the endless example, then stop it with Esc wherever the focus is.
    xdotool("mousemove --window " + window + " " + std::to_string(width - 66) + " 31 click 1");
    xdotool("key F4");
    std::this_thread::sleep_for(300ms);
    xdotool("key End Return");
    const fs::path pid_file = program_folder.path() / "endless_pid";
    ASSERT_TRUE(wait_for([&] { return fs::exists(pid_file) && fs::file_size(pid_file) > 0; }, 30s))
        << "the endless example did not start";
    const std::string pid = without_final_line_breaks(read_file(pid_file));
    const auto example_alive = [&] {
        const std::string stat = read_file("/proc/" + pid + "/stat");
        const std::size_t close = stat.rfind(')');
        return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
    };
    ASSERT_TRUE(example_alive());
    // Stop it once the filter has passed its first line into Std~.
    ASSERT_TRUE(wait_for([&] { return read_file(capture) == "partial\r\n"; }, 30s));
    xdotool("key Escape");
    EXPECT_TRUE(wait_for([&] { return !example_alive(); }, 10s)) << "Esc did not stop the example";
    // Input made while the run is still ending is dropped: copy again until the memo has changed.
    wait_for(
        [&] {
            xdotool("mousemove --window " + window + " 100 150 click 1");
            xdotool("key ctrl+a ctrl+c");
            shown = output_of(std::string("env QT_QPA_PLATFORM=xcb ") + E2E_CLIPBOARD_READER);
            return without_final_line_breaks(shown) == "partial";
        },
        20s);
    EXPECT_EQ(without_final_line_breaks(shown), "partial") << "the stopped run shows what it wrote";
    EXPECT_TRUE(browser.running()) << "the browser ended by itself";
}

}  // namespace
