// Directory search by pattern: the entries of one directory whose names match a wildcard
// pattern ('*' and '?', ignoring the case of letters), skipping directories and hidden files
// (under POSIX: names beginning with '.').
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace rtl {

struct TSearchRec {
    std::string Name;     // the file name without a path, spelled as stored
    std::int64_t Size = 0;
    bool ReadOnly = false;
};

class DirSearch {
public:
    // `pattern` is a file pattern that may carry a directory part ("dir/*.exe" or "*.exe").
    explicit DirSearch(const std::string& pattern);
    ~DirSearch();
    DirSearch(const DirSearch&) = delete;
    DirSearch& operator=(const DirSearch&) = delete;

    // The next matching ordinary file; false when there is none (the search is then finished).
    bool Next(TSearchRec& record);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Case-insensitive wildcard match of a whole name ('*' any run, '?' one character).
bool MatchesMask(const std::string& name, const std::string& pattern);

}  // namespace rtl
