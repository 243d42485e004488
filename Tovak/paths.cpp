// Directories and program search: directory names with their trailing separator, the program's
// and the current directory, environment variables, the search path and the program lookup.
#include "Tovak/Tovak.h"
#include "internal/file_exists.h"
#include "internal/library_state.h"
#include "internal/paths_internal.h"

#include "rtl/Convention.h"
#include "rtl/Directory.h"
#include "rtl/FileName.h"
#include "rtl/Text.h"
#include "win32/windows.h"

#include <algorithm>
#include <vector>

namespace Tovak {

namespace {

// fixdirectory tries the program directory once per run, whatever the outcome.
bool fixdirectory_tried = false;

// Everything after the last separator (or drive colon); the whole name when there is none.
std::string after_last_delimiter(const std::string& name) {
    const auto last = std::find_if(name.rbegin(), name.rend(), rtl::IsPathOrDriveDelimiter);
    return std::string(last.base(), name.end());
}

// The program's own file name, however long: the buffer grows while the name is cut to fit it.
// Empty when the system cannot report it.
std::string program_file_name() {
    std::vector<char> buffer(win32::MAX_PATH + 1, '\0');
    for (;;) {
        const auto size = static_cast<win32::DWORD>(buffer.size());
        const win32::DWORD length = win32::GetModuleFileNameA(nullptr, buffer.data(), size);
        if (length < size) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// The current directory, however long; empty when the system cannot report it.
std::string current_directory() {
    std::vector<char> buffer(win32::MAX_PATH, '\0');
    for (;;) {
        const auto size = static_cast<win32::DWORD>(buffer.size());
        const win32::DWORD length = win32::GetCurrentDirectoryA(size, buffer.data());
        // 0 is a failure; a length of the buffer's size or more is the size the name needs (it
        // may have grown again by the time we ask once more).
        if (length < size) return std::string(buffer.data(), length);
        buffer.resize(std::max<std::size_t>(length, buffer.size() * 2));
    }
}

}  // namespace

void deslash(std::string& text) {
    if (!text.empty() && es(text, rtl::Length(text)) == rtl::PathDelim()) text.pop_back();
}

void slash(std::string& text) {
    deslash(text);
    text += rtl::PathDelim();
}

std::string pgmdir() {
    if (detail::program_directory.empty()) {
        std::string directory = program_file_name();
        // A name that cannot be read gives no directory, and nothing is cached.
        if (directory.empty()) return {};
        directory.resize(directory.size() - after_last_delimiter(directory).size());
        slash(directory);
        detail::program_directory = directory;
    }
    return detail::program_directory;
}

bool haspath(const std::string& text) { return std::any_of(text.begin(), text.end(), rtl::IsPathOrDriveDelimiter); }

void pgmdirize(std::string& text) {
    if (!text.empty() && !haspath(text)) text = pgmdir() + text;
}

std::string fpgmdirize(std::string text) {
    pgmdirize(text);
    return text;
}

void fixdirectory() {
    if (fixdirectory_tried) return;
    fixdirectory_tried = true;
    std::string directory = pgmdir();
    if (directory.empty()) return;  // the program's name cannot be read: nowhere to go
    deslash(directory);
    // A program in the POSIX root would otherwise ask for the empty name.
    if (directory.empty() && !rtl::HasDrives()) directory = pgmdir();
    try {
        rtl::ChDir(directory);
    } catch (const std::exception&) {
        errorf("Unscheduled error: chdir(%s) failed; sorry.", {directory});
    }
}

std::string extractname(const std::string& name) {
    const std::string file_name = after_last_delimiter(name);
    return file_name.substr(0, file_name.find('.'));
}

std::string getCDslash() {
    std::string directory = current_directory();
    slash(directory);
    return directory;
}

void cwdize(std::string& text) {
    if (!text.empty() && !haspath(text)) text = getCDslash() + text;
}

std::string WyxGetEnv(const std::string& name) {
    char probe = '\0';
    const win32::DWORD size = win32::GetEnvironmentVariableA(name.c_str(), &probe, 0);
    if (size == 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(size) + 5, '\0');
    win32::GetEnvironmentVariableA(name.c_str(), buffer.data(), size + 3);
    return std::string(buffer.data());
}

std::unique_ptr<rtl::TStringList> pathlist() {
    auto list = wyx_slist();
    std::string pending = ".";
    const auto emit = [&] {
        if (pending.empty()) return;
        std::string entry = unquote(pending);
        slash(entry);
        list->Add(entry);
        pending.clear();
    };
    emit();
    for (const char c : WyxGetEnv("PATH")) {
        if (c == rtl::PathListSeparator())
            emit();
        else
            pending += c;
    }
    emit();
    return list;
}

namespace detail {

std::vector<std::string> program_candidates(const std::string& name) {
    const auto directories = pathlist();
    const auto extensions = wyx_slist();
    if (!rtl::ExtractFileExt(name).empty()) {
        extensions->Add("");  // only the extension it has
    } else {
        for (const std::string& extension : rtl::ProgramExtensions(os_isxp())) extensions->Add(extension);
    }
    std::vector<std::string> candidates;
    for (std::int32_t d = 0; d < directories->Count(); ++d)
        for (std::int32_t e = 0; e < extensions->Count(); ++e)
            candidates.push_back(directories->Strings(d) + name + extensions->Strings(e));
    return candidates;
}

}  // namespace detail

std::string x_in_path(const std::string& name, bool verbose) {
    if (haspath(name) && detail::file_exists(name)) return name;
    for (const std::string& candidate : detail::program_candidates(name)) {
        if (!detail::file_exists(candidate)) continue;
        std::string found = quotate(candidate, true);
        if (verbose) infof("x_in_path: %s", {candidate});
        return found;
    }
    return name;
}

bool checkpath(const std::string& name, bool verbose) {
    const std::string program = detail::file_exists(name) ? name : x_in_path(name, verbose);
    const std::string extension = rtl::ExtractFileExt(unquote(program));
    return !rtl::SameText(extension, ".bat") && !rtl::SameText(extension, ".cmd");
}

}  // namespace Tovak
