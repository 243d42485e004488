#include "rtl/Program.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace rtl {

namespace {

constexpr std::string_view record_header = "tamarel-links 2";
// A record is a few lines per installed file; anything much larger is not one.
constexpr std::size_t longest_record = 1 << 20;

// The text of a link, however long; "" when it is none or cannot be read.
std::string read_link(const std::string& path) {
    std::vector<char> link(4096);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < link.size())
            return std::string(link.data(), static_cast<std::size_t>(length));
        link.resize(link.size() * 2);
    }
}

bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool full_name(std::string_view target) {
    return !target.empty() && target[0] == '/' && target.find('\0') == std::string_view::npos;
}

// The user's own folder: theirs, and writable by no one else, on a way that no one else can
// change (every folder above it root's or the user's, and writable by others only when sticky).
bool own_folder(const std::string& folder) {
    const uid_t me = ::geteuid();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me || (st.st_mode & 022) != 0)
        return false;
    for (std::size_t slash = folder.rfind('/'); slash != std::string::npos && slash > 0;
         slash = folder.rfind('/', slash - 1)) {
        const std::string above = folder.substr(0, slash);
        if (::lstat(above.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_uid != 0 && st.st_uid != me) ||
            ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0))
            return false;
    }
    return ::lstat("/", &st) == 0 && (st.st_uid == 0 || st.st_uid == me) && (st.st_mode & 022) == 0;
}

// The record of the folder when it is the user's own regular file; "" otherwise.
std::string read_record(const std::string& folder) {
    const int fd = ::open((folder + "/" + LinkRecordName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        static_cast<std::size_t>(st.st_size) <= longest_record) {
        char buffer[8192];
        ssize_t n = 0;
        while (text.size() <= longest_record && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        if (n < 0) text.clear();
    }
    ::close(fd);
    return text;
}

// The path the program was started by, when it is a link that a user's program folder records
// and it leads to this very program; "" otherwise.
std::string started_link() {
    const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (started == nullptr || *started == '\0') return {};
    std::string path = started;
    if (path[0] != '/') {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here) == nullptr) return {};
        path = std::string(here) + "/" + path;
    }
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    if (!plain_name(name)) return {};
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.substr(0, slash + 1).c_str(), nullptr),
                                                           &std::free);
    if (real == nullptr) return {};
    const std::string folder = real.get();
    const std::string link = (folder == "/" ? "" : folder) + "/" + name;

    struct stat link_st {};
    struct stat target_st {};
    struct stat self_st {};
    if (::lstat(link.c_str(), &link_st) != 0 || !S_ISLNK(link_st.st_mode) || link_st.st_uid != ::geteuid() ||
        ::stat(link.c_str(), &target_st) != 0 || ::stat("/proc/self/exe", &self_st) != 0 ||
        target_st.st_dev != self_st.st_dev || target_st.st_ino != self_st.st_ino || !own_folder(folder))
        return {};
    const std::string target = read_link(link);
    for (const RecordedLink& entry : ParseLinkRecord(read_record(folder)))
        if (entry.name == name && !entry.target.empty() && entry.target == target) return link;
    return {};
}

std::string running_file() { return read_link("/proc/self/exe"); }

}  // namespace

std::string ProgramFileName() {
    // Decided once: the folder the program works in must not change under it.
    static const std::string started = started_link();
    return started.empty() ? running_file() : started;
}

std::vector<RecordedLink> ParseLinkRecord(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }  // a last line without its line feed was cut short, and is no entry
    std::vector<RecordedLink> links;
    if (!lines.empty() && lines[0] == record_header) {
        for (std::size_t i = 1; i + 1 < lines.size(); i += 2)
            if (plain_name(lines[i]) && full_name(lines[i + 1]))
                links.push_back({std::string(lines[i]), std::string(lines[i + 1])});
    } else {
        for (const std::string_view line : lines)
            if (plain_name(line)) links.push_back({std::string(line), {}});
    }
    return links;
}

std::string FormatLinkRecord(const std::vector<RecordedLink>& links) {
    std::string text(record_header);
    text += '\n';
    for (const RecordedLink& link : links) {
        if (!plain_name(link.name) || !full_name(link.target) || link.name.find('\n') != std::string::npos ||
            link.target.find('\n') != std::string::npos)
            continue;
        text += link.name + "\n" + link.target + "\n";
    }
    return text;
}

}  // namespace rtl
