// The library's own state shared between its sources, and its start-up and finish.
#pragma once
#include <string>

namespace Tovak::detail {

// pgmdir's cache: empty until the first call, then the program file's directory, slashed.
extern std::string program_directory;

// Counts the library's start-up; the last one to go runs finish().
class LibraryLifetime {
public:
    LibraryLifetime();
    ~LibraryLifetime();
    LibraryLifetime(const LibraryLifetime&) = delete;
    LibraryLifetime& operator=(const LibraryLifetime&) = delete;
};

// How many start-ups are counted now: 1 while the program runs.
int startup_count();

// Releases the program-directory cache, tokenstr, the token entries and crlf;
// tokens and dzero stay as they are.
void finish();

}  // namespace Tovak::detail
