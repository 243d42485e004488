// The run helper: a small program of ours in front of an example's word in the run's command line.
// It runs the example, reports how it ended on a pipe the browser passes in, and ends the run's
// process group when the browser goes away. This is what both sides share, and the words the
// browser shows for an example's end.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// The helper's file name in the program folder.
inline constexpr const char* RunHelperName = "tamarel-run";
// The environment variables that name the helper's descriptors: the status pipe it writes its
// report to, and the watchdog pipe whose end (the browser's going away) ends the run.
inline constexpr const char* RunStatusFdVariable = "TAMAREL_RUN_STATUS_FD";
inline constexpr const char* RunWatchFdVariable = "TAMAREL_RUN_WATCH_FD";

// How the example ended, as the helper reported it.
struct ExampleStatus {
    enum class Kind {
        unknown,      // nothing reported (no helper in the command, or it was killed)
        not_started,  // the helper could not start it; `code` is the errno
        exited,       // it returned; `code` is its exit code
        signaled,     // a signal ended it; `signal` is its number
    };
    Kind kind = Kind::unknown;
    int code = 0;
    int signal = 0;
    bool core_dumped = false;

    bool operator==(const ExampleStatus&) const = default;
};

// The example's end from a wait status as waitpid gives it.
ExampleStatus ExampleStatusFromWait(int wait_status);
// The helper's report of a wait status, or of a start that failed with `error`; one line each.
// Here in full, for the helper, which links nothing of ours.
inline std::string FormatWaitReport(int wait_status) { return "wait " + std::to_string(wait_status) + "\n"; }
inline std::string FormatStartFailure(int error) { return "start " + std::to_string(error) + "\n"; }
// The first report in `text`; unknown when there is none or it cannot be read.
ExampleStatus ParseRunReport(std::string_view text);

// "SIGSEGV"; "SIGRTMIN+3" for real-time signals; "signal N" for a number with no name.
std::string SignalName(int signal);
// The words for the status label: "exit code 3", "crashed: SIGSEGV, bad memory access",
// "crashed: SIGUSR1", "not started"; "" when nothing is known. An exit code of 0 reads
// "exit code 0": whether to show it is the caller's choice.
std::string DescribeExampleStatus(const ExampleStatus& status);

// The output limit, as bytes or a number with K, M or G (binary multiples, either case); 0 is no
// limit. Anything else (empty, a sign, spaces, a fraction, too large) is not a limit.
std::optional<std::uint64_t> ParseOutputLimit(std::string_view text);
inline constexpr std::uint64_t DefaultOutputLimit = std::uint64_t{256} << 20;
inline constexpr const char* OutputLimitVariable = "TAMAREL_OUTPUT_LIMIT";
// TAMAREL_OUTPUT_LIMIT when it holds a limit, else DefaultOutputLimit.
std::uint64_t OutputLimitFromEnvironment();

// The helper's word for a command line: its full name in `program_folder`, quoted for the
// interpreter; "" when no helper program is there.
std::string RunHelperWord(const std::string& program_folder);

}  // namespace rtl
