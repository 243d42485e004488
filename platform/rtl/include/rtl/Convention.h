// The host's conventions for paths, the search path and the command interpreter. Both are built;
// POSIX is the default on this host, and tests switch to the Windows one with ConventionScope.
#pragma once
#include <string>
#include <vector>

namespace rtl {

enum class PathConvention { Windows, Posix };

PathConvention CurrentConvention();
void SetConvention(PathConvention convention);

// Sets a convention for the life of the scope (tests).
class ConventionScope {
public:
    explicit ConventionScope(PathConvention convention) : saved_(CurrentConvention()) { SetConvention(convention); }
    ~ConventionScope() { SetConvention(saved_); }
    ConventionScope(const ConventionScope&) = delete;
    ConventionScope& operator=(const ConventionScope&) = delete;

private:
    PathConvention saved_;
};

char PathDelim();          // '\' or '/'
char PathListSeparator();  // ';' or ':'
bool HasDrives();          // "X:" prefixes mean a drive (Windows only)
// True for the directory separator, and under Windows for the drive colon too.
bool IsPathOrDriveDelimiter(char c);
// Extensions tried for a program name that has none: .com .exe .bat (+ .cmd when `with_cmd`)
// under Windows; none (the bare name only) under POSIX.
std::vector<std::string> ProgramExtensions(bool with_cmd);
// The interpreter's switch that runs one command: "/c" or "-c".
std::string InterpreterSwitch();
// The interpreter looked up along PATH when COMSPEC is not set: "CMD.EXE" or "sh".
std::string DefaultInterpreter();

}  // namespace rtl
