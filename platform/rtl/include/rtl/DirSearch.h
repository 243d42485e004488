// Directory search by pattern: the entries of one directory whose names match a wildcard
// pattern ('*' and '?', ignoring the case of letters a to z), skipping directories, hidden files
// (on this host: names beginning with '.') and everything that is not an ordinary file (devices,
// pipes, sockets, dangling links). A symbolic link counts as what it points to.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace rtl {

struct TSearchRec {
    std::string Name;        // the file name without a path, spelled as stored
    std::int64_t Size = 0;   // } filled only by a search asked for Details::SizeAndMode
    bool ReadOnly = false;   // } (the owner may not write it)
    bool Directory = false;  // only reported by a search that takes directories
};

class DirSearch {
public:
    enum class Entries { Files, FilesAndDirectories };
    // Size and mode cost a look at each entry found; a search for names alone mostly needs
    // none, so that a directory of 100,000 entries lists quickly.
    enum class Details { Names, SizeAndMode };

    // `pattern` is a file pattern that may carry a directory part ("dir/*.exe" or "*.exe").
    // A search for files passes over directories; the Win32 layer asks for both.
    explicit DirSearch(const std::string& pattern, Entries entries = Entries::Files, Details details = Details::Names);
    ~DirSearch();
    DirSearch(const DirSearch&) = delete;
    DirSearch& operator=(const DirSearch&) = delete;

    // The next matching entry; false when there is none (the search is then finished).
    bool Next(TSearchRec& record);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Case-insensitive wildcard match of a whole name ('*' any run, '?' one character).
bool MatchesMask(const std::string& name, const std::string& pattern);

// Splits a pattern after its last separator (by the current convention, '/' accepted under
// Windows too) into the directory to open on this host ("." when it has none) and the name part.
void SplitSearchPattern(const std::string& pattern, std::string& directory, std::string& mask);
// True when the text holds '*' or '?'.
bool HasWildcards(const std::string& mask);

}  // namespace rtl
