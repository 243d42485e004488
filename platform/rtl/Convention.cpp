/*
 * Holds one process-wide path convention, Posix until SetConvention changes it, and derives from
 * it the delimiter, PATH list separator, drive support, program extensions and command interpreter
 * with its switch that the command and directory-search code use.
 */
#include "rtl/Convention.h"

namespace rtl {

namespace {
PathConvention current = PathConvention::Posix;
}

PathConvention CurrentConvention() { return current; }
void SetConvention(PathConvention convention) { current = convention; }

char PathDelim() { return current == PathConvention::Windows ? '\\' : '/'; }
char PathListSeparator() { return current == PathConvention::Windows ? ';' : ':'; }
bool HasDrives() { return current == PathConvention::Windows; }

// Under Windows a drive's ':' also ends a prefix, so "C:a" splits after "C:".
bool IsPathOrDriveDelimiter(char c) { return c == PathDelim() || (HasDrives() && c == ':'); }

std::vector<std::string> ProgramExtensions(bool with_cmd) {
    // One empty extension, so a Posix name is tried as it stands.
    if (current == PathConvention::Posix) return {""};
    std::vector<std::string> extensions{".com", ".exe", ".bat"};
    if (with_cmd) extensions.push_back(".cmd");
    return extensions;
}

std::string InterpreterSwitch() { return current == PathConvention::Windows ? "/c" : "-c"; }
std::string DefaultInterpreter() { return current == PathConvention::Windows ? "CMD.EXE" : "sh"; }

}  // namespace rtl
