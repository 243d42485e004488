/*
 * Turns how an example program ended into text, and reads settings for running it.
 * ExampleStatusFromWait decodes a wait status; ParseRunReport reads a one-line report, "wait N" or
 * "start N", into the same ExampleStatus, which DescribeExampleStatus and SignalName render with
 * the signal table. ParseOutputLimit and OutputLimitFromEnvironment read a byte limit with an
 * optional K, M or G suffix, and RunHelperWord finds the executable helper in a program folder and
 * quotes it.
 */
#include "rtl/RunHelper.h"

#include "rtl/Command.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace rtl {

namespace {

struct SignalText {
    int number;
    const char* name;
    const char* words;  // for the crashes a learner meets most; nullptr for the rest
};

// By the host's own numbers, which differ between architectures.
constexpr SignalText signal_texts[] = {
    {SIGHUP, "SIGHUP", nullptr},
    {SIGINT, "SIGINT", nullptr},
    {SIGQUIT, "SIGQUIT", nullptr},
    {SIGILL, "SIGILL", "illegal instruction"},
    {SIGTRAP, "SIGTRAP", nullptr},
    {SIGABRT, "SIGABRT", "aborted"},
    {SIGBUS, "SIGBUS", "bus error"},
    {SIGFPE, "SIGFPE", "arithmetic error"},
    {SIGKILL, "SIGKILL", "killed"},
    {SIGUSR1, "SIGUSR1", nullptr},
    {SIGSEGV, "SIGSEGV", "bad memory access"},
    {SIGUSR2, "SIGUSR2", nullptr},
    {SIGPIPE, "SIGPIPE", nullptr},
    {SIGALRM, "SIGALRM", nullptr},
    {SIGTERM, "SIGTERM", nullptr},
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT", nullptr},
#endif
    {SIGCHLD, "SIGCHLD", nullptr},
    {SIGCONT, "SIGCONT", nullptr},
    {SIGSTOP, "SIGSTOP", nullptr},
    {SIGTSTP, "SIGTSTP", nullptr},
    {SIGTTIN, "SIGTTIN", nullptr},
    {SIGTTOU, "SIGTTOU", nullptr},
    {SIGURG, "SIGURG", nullptr},
    {SIGXCPU, "SIGXCPU", nullptr},
    {SIGXFSZ, "SIGXFSZ", nullptr},
    {SIGVTALRM, "SIGVTALRM", nullptr},
    {SIGPROF, "SIGPROF", nullptr},
    {SIGWINCH, "SIGWINCH", nullptr},
    {SIGIO, "SIGIO", nullptr},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR", nullptr},
#endif
    {SIGSYS, "SIGSYS", nullptr},
};

// A linear search; real-time signals and unlisted numbers give nullptr.
const SignalText* find_signal(int signal) {
    for (const SignalText& text : signal_texts)
        if (text.number == signal) return &text;
    return nullptr;
}

// A whole decimal number that fits, with nothing around it.
template <typename Number>
std::optional<Number> whole_number(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    // from_chars accepts no '+' or spaces: "12 " or "" gives nullopt, as does a value out of
    // Number's range. A '-' is accepted for int, so "-5" gives -5, but fails for std::uint64_t.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

ExampleStatus ExampleStatusFromWait(int wait_status) {
    ExampleStatus status;
    // A status that is neither, such as a stopped one, leaves kind as a default-constructed
    // ExampleStatus has it.
    if (WIFEXITED(wait_status)) {
        status.kind = ExampleStatus::Kind::exited;
        status.code = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        status.kind = ExampleStatus::Kind::signaled;
        status.signal = WTERMSIG(wait_status);
        status.core_dumped = WCOREDUMP(wait_status);
    }
    return status;
}

ExampleStatus ParseRunReport(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};  // cut short: the helper did not finish it
    const std::string_view line = text.substr(0, end);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return {};
    const std::string_view word = line.substr(0, space);
    // Everything after the first space must be one whole number: "wait 256" decodes as exit code 1
    // under the usual Linux encoding, while "wait 1 2" is rejected.
    const std::optional<int> number = whole_number<int>(line.substr(space + 1));
    if (!number) return {};
    if (word == "wait") return ExampleStatusFromWait(*number);
    // "start 0" or a negative number falls through to an empty status.
    if (word == "start" && *number > 0) {
        ExampleStatus status;
        status.kind = ExampleStatus::Kind::not_started;
        status.code = *number;
        return status;
    }
    return {};
}

std::string SignalName(int signal) {
    if (const SignalText* text = find_signal(signal)) return text->name;
    // SIGRTMIN is a runtime value, so these names are built from it: SIGRTMIN+3 gives
    // "SIGRTMIN+3", and 99 beyond SIGRTMAX gives "signal 99".
    if (signal >= SIGRTMIN && signal <= SIGRTMAX)
        return signal == SIGRTMIN ? std::string("SIGRTMIN") : "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
    return "signal " + std::to_string(signal);
}

std::string DescribeExampleStatus(const ExampleStatus& status) {
    switch (status.kind) {
    case ExampleStatus::Kind::unknown: return {};
    case ExampleStatus::Kind::not_started: return "not started";
    case ExampleStatus::Kind::exited: return "exit code " + std::to_string(status.code);
    case ExampleStatus::Kind::signaled: {
        const SignalText* text = find_signal(status.signal);
        std::string words = "crashed: " + SignalName(status.signal);
        // Example: SIGSEGV gives "crashed: SIGSEGV, bad memory access"; SIGTERM has no words and
        // gives "crashed: SIGTERM".
        if (text != nullptr && text->words != nullptr) words += std::string(", ") + text->words;
        return words;
    }
    }
    // Reached only by a kind value outside the enumerators.
    return {};
}

std::optional<std::uint64_t> ParseOutputLimit(std::string_view text) {
    unsigned shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K':
        case 'k': shift = 10; break;
        case 'M':
        case 'm': shift = 20; break;
        case 'G':
        case 'g': shift = 30; break;
        default: break;
        }
        // Example: "4M" leaves "4" with shift 20, giving 4194304; a bare "K" leaves empty text,
        // which whole_number rejects.
        if (shift != 0) text.remove_suffix(1);
    }
    const std::optional<std::uint64_t> number = whole_number<std::uint64_t>(text);
    // Comparing with max >> shift before shifting rejects numbers whose high bits would be lost:
    // with G, 17179869183 passes and 17179869184 fails.
    if (!number || *number > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
    return *number << shift;
}

std::uint64_t OutputLimitFromEnvironment() {
    const char* text = std::getenv(OutputLimitVariable);
    if (text == nullptr) return DefaultOutputLimit;
    // An unset or unreadable value gives DefaultOutputLimit; "0" is accepted as 0.
    return ParseOutputLimit(text).value_or(DefaultOutputLimit);
}

std::string RunHelperWord(const std::string& program_folder) {
    std::string path = program_folder;
    // Puts exactly one slash before the name; an empty folder gives "/" followed by the name.
    if (path.empty() || path.back() != '/') path += '/';
    path += RunHelperName;
    struct stat st {};
    // stat follows links, so a link to an executable regular file passes; access checks execute
    // permission for the real user. Anything else returns "".
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return {};
    return QuoteForInterpreter(path);
}

}  // namespace rtl
