// FindFirstFileA and friends over the run-time library's directory search. Unlike that search
// they report directories too, marked as such, since callers test the attribute themselves.
#include "win32/windows.h"

#include "rtl/DirSearch.h"

#include <sys/stat.h>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace win32 {

namespace {

// Search handles live in a range of their own, far above any file descriptor.
constexpr HANDLE first_search_handle = 0x20000000;

struct SearchTable {
    std::mutex lock;
    std::map<HANDLE, std::unique_ptr<rtl::DirSearch>> searches;
    HANDLE next = first_search_handle;
};

SearchTable& table() {
    static SearchTable instance;
    return instance;
}

void fill(WIN32_FIND_DATAA& data, const std::string& name, bool directory, bool read_only) {
    data.dwFileAttributes = 0;
    if (directory) data.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (read_only) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.') data.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    if (data.dwFileAttributes == 0) data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    const std::size_t length = std::min(name.size(), sizeof data.cFileName - 1);
    std::memcpy(data.cFileName, name.data(), length);
    data.cFileName[length] = '\0';
}

void fill(WIN32_FIND_DATAA& data, const rtl::TSearchRec& record) {
    fill(data, record.Name, record.Directory, record.ReadOnly);
}

// A name without wildcards names one entry: looked up as spelled (this host's names are
// case-sensitive, and a name that is found must also open), hidden or not.
HANDLE find_one(const std::string& pattern, WIN32_FIND_DATAA* data) {
    std::string directory;
    std::string name;
    rtl::SplitSearchPattern(pattern, directory, name);
    if (name.empty() || pattern.find('\0') != std::string::npos) return INVALID_HANDLE_VALUE;
    const std::string path = directory + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return INVALID_HANDLE_VALUE;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return INVALID_HANDLE_VALUE;
    fill(*data, name, S_ISDIR(st.st_mode), (st.st_mode & S_IWUSR) == 0);
    // The search is over after its one entry.
    SearchTable& t = table();
    std::lock_guard guard(t.lock);
    const HANDLE handle = t.next++;
    t.searches.emplace(handle, nullptr);
    return handle;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
    if (pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
    const std::string text(pattern);
    std::string directory;
    std::string mask;
    rtl::SplitSearchPattern(text, directory, mask);
    if (!rtl::HasWildcards(mask)) return find_one(text, data);

    auto search = std::make_unique<rtl::DirSearch>(text, rtl::DirSearch::Entries::FilesAndDirectories,
                                                   rtl::DirSearch::Details::SizeAndMode);
    rtl::TSearchRec record;
    if (!search->Next(record)) return INVALID_HANDLE_VALUE;
    fill(*data, record);
    SearchTable& t = table();
    std::lock_guard guard(t.lock);
    const HANDLE handle = t.next++;
    t.searches.emplace(handle, std::move(search));
    return handle;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
    if (data == nullptr) return FALSE;
    SearchTable& t = table();
    std::lock_guard guard(t.lock);
    const auto it = t.searches.find(search);
    if (it == t.searches.end() || it->second == nullptr) return FALSE;
    rtl::TSearchRec record;
    if (!it->second->Next(record)) return FALSE;
    fill(*data, record);
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    SearchTable& t = table();
    std::lock_guard guard(t.lock);
    return t.searches.erase(search) == 1 ? TRUE : FALSE;
}

}  // namespace win32
