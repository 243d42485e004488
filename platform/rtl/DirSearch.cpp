#include "rtl/DirSearch.h"

#include "rtl/Convention.h"
#include "rtl/FileName.h"
#include "rtl/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace rtl {

bool MatchesMask(const std::string& name, const std::string& pattern) {
    // Greedy scan that backtracks only to the last '*': linear for the usual masks.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::string::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || UpCase(pattern[p]) == UpCase(name[n]))) {
            ++n;
            ++p;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool HasWildcards(const std::string& mask) { return mask.find_first_of("*?") != std::string::npos; }

void SplitSearchPattern(const std::string& pattern, std::string& directory, std::string& mask) {
    std::size_t cut = 0;
    for (std::size_t i = pattern.size(); i > 0; --i) {
        const char c = pattern[i - 1];
        if (IsPathOrDriveDelimiter(c) || c == '/') {
            cut = i;
            break;
        }
    }
    directory = cut == 0 ? std::string(".") : HostFileName(std::string_view(pattern).substr(0, cut));
    mask = pattern.substr(cut);
}

struct DirSearch::State {
    DIR* dir = nullptr;
    std::string mask;
    bool take_directories = false;
    bool details = false;
};

DirSearch::DirSearch(const std::string& pattern, Entries entries, Details details) : state_(std::make_unique<State>()) {
    std::string directory;
    SplitSearchPattern(pattern, directory, state_->mask);
    state_->take_directories = entries == Entries::FilesAndDirectories;
    state_->details = details == Details::SizeAndMode;
    if (!state_->mask.empty() && directory.find('\0') == std::string::npos) state_->dir = ::opendir(directory.c_str());
}

DirSearch::~DirSearch() {
    if (state_->dir != nullptr) ::closedir(state_->dir);
}

bool DirSearch::Next(TSearchRec& record) {
    State& s = *state_;
    if (s.dir == nullptr) return false;
    while (const dirent* entry = ::readdir(s.dir)) {
        const char* name = entry->d_name;
        // Hidden names ('.' and '..' among them) and non-matching names cost no system call.
        if (name[0] == '.' || !MatchesMask(name, s.mask)) continue;
        // The entry's kind from the directory itself when it says; a link, or a file system
        // that does not say, needs a look at what the name leads to.
        bool is_directory = false;
        bool known = true;
        switch (entry->d_type) {
        case DT_REG: break;
        case DT_DIR:
            if (!s.take_directories) continue;
            is_directory = true;
            break;
        case DT_LNK:
        case DT_UNKNOWN: known = false; break;
        default: continue;  // devices, pipes, sockets
        }
        struct stat st {};
        if (!known || s.details) {
            // Follows a link; a dangling one is passed over.
            if (::fstatat(::dirfd(s.dir), name, &st, 0) != 0) continue;
            is_directory = S_ISDIR(st.st_mode);
            if (is_directory ? !s.take_directories : !S_ISREG(st.st_mode)) continue;
        }
        record.Name = name;
        record.Size = s.details ? static_cast<std::int64_t>(st.st_size) : 0;
        record.ReadOnly = s.details && (st.st_mode & S_IWUSR) == 0;
        record.Directory = is_directory;
        return true;
    }
    ::closedir(s.dir);
    s.dir = nullptr;
    return false;
}

}  // namespace rtl
