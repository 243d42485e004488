// Running one command line through the command interpreter and waiting for it.
#pragma once
#include <cstdint>
#include <string>

namespace rtl {

// The interpreter: COMSPEC when set, else DefaultInterpreter() looked up along PATH.
std::string CommandInterpreter();

// Quotes `word` so that the interpreter takes it as one literal word (a file name from outside).
std::string QuoteForInterpreter(const std::string& word);

// Hands `command` to the interpreter with its switch ("/c" or "-c") and waits for it to end.
// The current directory is searched first for programs; standard input is /dev/null.
// Returns the interpreter's exit status, or -1 when it could not be started.
std::int32_t RunCommand(const std::string& command);

}  // namespace rtl
