// Tamarel, the launcher: starts the example browser from a program folder of the user's own.
//
// The browser lists and runs what lies beside its own program file and writes its capture file
// there, so a user who cannot write the installed program folder gets a folder of their own,
// $XDG_DATA_HOME/tamarel or ~/.local/share/tamarel, holding links to everything installed: the
// browser, the filter, the examples and their sources. The browser started through its link there
// takes that folder as its own (rtl::ProgramFileName). No program is copied, so a data folder
// mounted noexec works and an upgrade writes nothing but links.
//
// The launcher acts only inside a folder that the user owns and no one else can write, reached
// through folders and links of root's or the user's alone; it opens every step without following
// links (openat, O_NOFOLLOW, fstat), so what it checked is what it uses. A hidden record names each
// link it made with that link's target: a link whose target is not the recorded one is the user's,
// and is left alone, as is everything else in the folder. The record is replaced by a rename, so a
// failed start leaves the last good one; a lock on the folder keeps two starts from mixing.
//
// When it refuses, it says why on the error stream, and in a message box too when that is not a
// terminal (a start from the desktop's menu) and a display is there.
#include "rtl/Program.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef TAMAREL_LAUNCHER_TO_FOLDER
#error "TAMAREL_LAUNCHER_TO_FOLDER names the installed program folder from the launcher's folder"
#endif

namespace {

constexpr char browser_name[] = "Tamarel";
constexpr char capture_name[] = "Std~";
constexpr char message_name[] = "tamarel-message";  // shows a refusal in a message box
constexpr char lock_name[] = ".tamarel-lock";
constexpr char record_temp_prefix[] = ".tamarel-installed.";
constexpr char link_temp_prefix[] = ".tamarel-link.";
constexpr int most_links = 40;  // as the system's own limit on links along a path
constexpr auto longest_wait_for_lock = std::chrono::seconds(20);
constexpr off_t longest_record = 1 << 20;  // a few lines per installed file; anything larger is no record

// The reason the launcher does not start the browser.
struct Refusal {
    std::string text;
};

[[noreturn]] void refuse(std::string text) { throw Refusal{std::move(text)}; }

std::string error_text(int error) { return std::strerror(error); }

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Hands the descriptor over, to a directory stream say.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::deque<std::string> components(const std::string& path) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string read_link_at(int dir, const std::string& name) {
    std::vector<char> text(4096);
    for (;;) {
        const ssize_t length = ::readlinkat(dir, name.c_str(), text.data(), text.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < text.size())
            return std::string(text.data(), static_cast<std::size_t>(length));
        text.resize(text.size() * 2);
    }
}

std::string owner_name(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return entry.pw_name;
    return "user " + std::to_string(uid);
}

// ---- reaching a folder

enum class Use { way, installed, own };

// Root's and the user's folders and links can be trusted; a folder that others may write only
// when it is sticky (as /tmp), where they cannot move what is not theirs. The user's own folder
// must be theirs and writable by them alone; an installed one root's or theirs, writable by no one
// else.
void check_folder(const struct stat& st, const std::string& path, Use use) {
    const uid_t me = ::geteuid();
    if (!S_ISDIR(st.st_mode)) refuse(path + " is not a folder");
    const bool others_write = (st.st_mode & 022) != 0;
    if (use == Use::own) {
        if (st.st_uid != me) refuse(path + " belongs to " + owner_name(st.st_uid) + ", not to you");
        if (others_write) refuse(path + " can be written by others than you");
        return;
    }
    if (st.st_uid != me && st.st_uid != 0)
        refuse(path + " belongs to " + owner_name(st.st_uid) + ", who could change what Tamarel runs");
    if (others_write && (use == Use::installed || (st.st_mode & S_ISVTX) == 0))
        refuse(path + " can be written by others, who could change what Tamarel runs");
}

struct Folder {
    Fd fd;             // opened with O_PATH: for the *at calls only
    std::string path;  // its full name, without a link along it
};

// Opens the folder `path`, one step at a time, never through a link of another user's, and checks
// every folder on the way and the folder itself for `use`. Missing folders are made (mode 0700)
// where they are, or are below, the folder `make_below`; nowhere when that is "".
Folder open_folder(const std::string& path, Use use, const std::string& make_below = {}) {
    if (path.empty() || path[0] != '/') refuse("\"" + path + "\" is not a full folder name");
    std::vector<Fd> way;  // the folders from / down to the current one
    std::string here;     // the current one's full name; "" for /
    const auto open_root = [&] {
        way.clear();
        here.clear();
        way.emplace_back(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!way.back()) refuse("cannot open the folder /: " + error_text(errno));
    };
    const auto check = [&](Use as) {
        struct stat st {};
        if (::fstat(way.back().get(), &st) != 0) refuse("cannot look at " + here + "/: " + error_text(errno));
        check_folder(st, here.empty() ? "/" : here, as);
    };
    const auto may_make = [&] {
        const std::string current = here + "/";
        return !make_below.empty() &&
               (make_below == "/" || current.compare(0, make_below.size() + 1, make_below + "/") == 0);
    };
    open_root();
    check(Use::way);
    std::deque<std::string> pending = components(path);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            if (way.size() > 1) {
                way.pop_back();
                here.erase(here.rfind('/'));
            }
            continue;
        }
        const int dir = way.back().get();
        const std::string full = here + "/" + name;
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !may_make()) refuse("cannot reach " + full + ": " + error_text(errno));
            if (::mkdirat(dir, name.c_str(), 0700) != 0 && errno != EEXIST)
                refuse("cannot make the folder " + full + ": " + error_text(errno));
            pending.push_front(name);  // look again at what is there now
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != 0 && st.st_uid != ::geteuid())
                refuse(full + " is a link of " + owner_name(st.st_uid) + "'s, which Tamarel does not follow");
            if (++links > most_links) refuse("too many links on the way to " + path);
            const std::string target = read_link_at(dir, name);
            if (target.empty()) refuse("cannot read the link " + full + ": " + error_text(errno));
            const std::deque<std::string> next = components(target);
            pending.insert(pending.begin(), next.begin(), next.end());
            if (target[0] == '/') open_root();
            continue;
        }
        way.emplace_back(::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!way.back()) refuse("cannot open the folder " + full + ": " + error_text(errno));
        here = full;
        check(pending.empty() ? use : Use::way);
    }
    check(use);
    return {std::move(way.back()), here.empty() ? "/" : here};
}

// ---- where the user's folder is

std::string password_home() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        entry.pw_dir == nullptr)
        return {};
    return entry.pw_dir;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The user's program folder, made when it is not there. XDG_DATA_HOME names the data folder when
// it is a full name (a relative one is ignored, as the base directory rules say); else it is
// ~/.local/share, under HOME when that is a full name, else the home the password database gives.
// Root's home comes from the password database alone: su and sudo may pass on another user's HOME.
Folder user_folder() {
    const std::string data_home = variable("XDG_DATA_HOME");
    if (!data_home.empty() && data_home[0] == '/') return open_folder(data_home + "/tamarel", Use::own, "/");
    std::string home = ::getuid() == 0 ? std::string() : variable("HOME");
    if (home.empty() || home[0] != '/') home = password_home();
    if (home.empty() || home[0] != '/')
        refuse("you have no home folder, so no program folder of your own: set XDG_DATA_HOME to a folder of yours");
    struct stat st {};
    if (::stat(home.c_str(), &st) != 0)
        refuse("your home folder " + home + " is not there (" + error_text(errno) +
               "), so no program folder of your own: set XDG_DATA_HOME to a folder of yours");
    const Folder found = open_folder(home, Use::way);
    return open_folder(found.path + "/.local/share/tamarel", Use::own, found.path);
}

// ---- the installed program folder

// The names in the folder `dir`, sorted, without . and ..; errno is 0 unless the listing failed.
std::vector<std::string> list(int dir) {
    Fd listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* stream = listing ? ::fdopendir(listing.get()) : nullptr;
    if (stream == nullptr) return {};
    listing.release();  // the stream's now
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const int error = errno;
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    if (error != 0) names.clear();
    errno = error;
    return names;
}

std::string own_program() {
    std::vector<char> text(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", text.data(), text.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < text.size())
            return std::string(text.data(), static_cast<std::size_t>(length));
        text.resize(text.size() * 2);
    }
}

// The names to link: all the installed folder holds but hidden files, the capture file and the
// message box's program. A name with a line break cannot be recorded.
std::vector<std::string> installed_names(int installed, const std::string& path) {
    const std::vector<std::string> all = list(installed);
    if (all.empty() && errno != 0) refuse("cannot list the program folder " + path + ": " + error_text(errno));
    std::vector<std::string> names;
    for (const std::string& name : all)
        if (name[0] != '.' && name != capture_name && name != message_name && name.find('\n') == std::string::npos)
            names.push_back(name);
    return names;
}

// ---- the user's folder

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

class UserFolder {
public:
    UserFolder(const Folder& folder, std::string installed) : path_(folder.path), installed_(std::move(installed)) {
        fd_ = Fd(::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd_) refuse("cannot open your program folder " + path_ + ": " + error_text(errno));
    }

    const std::string& path() const { return path_; }

    // Waits (for a while) until no other start works on the folder.
    void lock() {
        const std::string name = join(path_, lock_name);
        lock_ = Fd(::openat(fd_.get(), lock_name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!lock_) refuse("cannot open the lock file " + name + ": " + error_text(errno));
        struct stat st {};
        if (::fstat(lock_.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            refuse("the lock file " + name + " is not a file of yours");
        const auto deadline = std::chrono::steady_clock::now() + longest_wait_for_lock;
        while (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) refuse("cannot lock " + name + ": " + error_text(errno));
            if (std::chrono::steady_clock::now() > deadline)
                refuse("another start of Tamarel has held your program folder " + path_ + " for too long");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Brings the links up to date with the installed folder's `names`; afterwards the browser's
    // place holds the launcher's link to the installed browser.
    void update(const std::vector<std::string>& names) {
        remove_leftovers();
        read_record();
        std::map<std::string, std::string> wanted;  // name -> target
        for (const std::string& name : names) wanted[name] = join(installed_, name);

        std::vector<rtl::RecordedLink> keep, make, renew, drop;
        for (const auto& [name, target] : wanted) {
            const Entry entry = look(name);
            if (entry.kind == Entry::absent) {
                make.push_back({name, target});
            } else if (entry.kind == Entry::link && ours(name, entry.target)) {
                (entry.target == target ? keep : renew).push_back({name, target});
            } else if (name == browser_name && entry.kind == Entry::link && entry.target == target) {
                keep.push_back({name, target});  // just what the launcher makes: the browser starts through it
            } else if (entry.kind == Entry::old_copy) {
                renew.push_back({name, target});  // the copy of the browser that older launchers made
            }
        }
        for (const auto& [name, targets] : recorded_) {
            if (wanted.count(name) > 0) continue;
            const Entry entry = look(name);
            if (entry.kind == Entry::link && ours(name, entry.target)) drop.push_back({name, entry.target});
        }

        if (!make.empty() || !renew.empty() || !drop.empty()) {
            // First a record of all that may be the launcher's by the end, so that a start that
            // fails part-way still knows its own links the next time.
            std::vector<rtl::RecordedLink> intended = keep;
            for (const auto* list : {&make, &renew, &drop}) intended.insert(intended.end(), list->begin(), list->end());
            for (const rtl::RecordedLink& link : renew)
                if (const Entry entry = look(link.name); entry.kind == Entry::link)
                    intended.push_back({link.name, entry.target});
            write_record(intended);
        }
        std::vector<rtl::RecordedLink> now = keep;
        for (const rtl::RecordedLink& link : make)
            if (make_link(link)) now.push_back(link);
        for (const rtl::RecordedLink& link : renew) {
            replace_link(link);
            now.push_back(link);
        }
        for (const rtl::RecordedLink& link : drop) remove_link(link);
        std::sort(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        if (rtl::FormatLinkRecord(now) != record_text_) write_record(now);

        const Entry browser = look(browser_name);
        if (browser.kind != Entry::link || browser.target != join(installed_, browser_name))
            refuse(join(path_, browser_name) +
                   " was not made by this launcher (an old copy of the browser, or a file of yours), and is left "
                   "alone: move it away to start the installed browser");
    }

private:
    struct Entry {
        enum Kind { absent, link, old_copy, other } kind = absent;
        std::string target;  // a link's
    };

    Entry look(const std::string& name) const {
        struct stat st {};
        if (::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return {};
            refuse("cannot look at " + join(path_, name) + ": " + error_text(errno));
        }
        if (S_ISLNK(st.st_mode)) return {Entry::link, read_link_at(fd_.get(), name)};
        if (name == browser_name && legacy_record_ && recorded_.count(name) > 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            return {Entry::old_copy, {}};
        return {Entry::other, {}};
    }

    bool ours(const std::string& name, const std::string& target) const {
        const auto it = recorded_.find(name);
        return it != recorded_.end() && it->second.count(target) > 0;
    }

    // The record, when it is a file of the user's; anything else under its name is no record.
    void read_record() {
        Fd fd(::openat(fd_.get(), rtl::LinkRecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            st.st_size > longest_record)
            return;
        std::string text;
        char buffer[8192];
        ssize_t n = 0;
        while ((n = ::read(fd.get(), buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        if (n < 0) refuse("cannot read the record " + join(path_, rtl::LinkRecordName) + ": " + error_text(errno));
        record_text_ = text;
        // Older launchers wrote bare names, of links into this same installed folder and of the
        // browser's copy.
        const std::string header = rtl::FormatLinkRecord({});
        legacy_record_ = !text.empty() && text.compare(0, header.size(), header) != 0;
        for (const rtl::RecordedLink& link : rtl::ParseLinkRecord(text))
            recorded_[link.name].insert(link.target.empty() ? join(installed_, link.name) : link.target);
    }

    void write_record(const std::vector<rtl::RecordedLink>& links) {
        const std::string text = rtl::FormatLinkRecord(links);
        const std::string temp = record_temp_prefix + std::to_string(::getpid());
        const std::string record = join(path_, rtl::LinkRecordName);
        const int fd = ::openat(fd_.get(), temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) refuse("cannot write the record " + record + ": " + error_text(errno));
        int error = 0;
        if (!write_all(fd, text) || ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && error == 0) error = errno;
        if (error == 0 && ::renameat(fd_.get(), temp.c_str(), fd_.get(), rtl::LinkRecordName) != 0) error = errno;
        if (error != 0) {
            ::unlinkat(fd_.get(), temp.c_str(), 0);
            refuse("cannot write the record " + record + ": " + error_text(error));
        }
        record_text_ = text;
    }

    bool make_link(const rtl::RecordedLink& link) {
        if (::symlinkat(link.target.c_str(), fd_.get(), link.name.c_str()) == 0) return true;
        if (errno == EEXIST) return false;  // the user's, made a moment ago
        refuse("cannot make the link " + join(path_, link.name) + ": " + error_text(errno));
    }

    // Replaced in one step, so that a browser running through the old link goes on undisturbed.
    void replace_link(const rtl::RecordedLink& link) {
        const std::string temp = link_temp_prefix + std::to_string(::getpid());
        if (::symlinkat(link.target.c_str(), fd_.get(), temp.c_str()) != 0 ||
            ::renameat(fd_.get(), temp.c_str(), fd_.get(), link.name.c_str()) != 0) {
            const int error = errno;
            ::unlinkat(fd_.get(), temp.c_str(), 0);
            refuse("cannot renew the link " + join(path_, link.name) + ": " + error_text(error));
        }
    }

    void remove_link(const rtl::RecordedLink& link) {
        if (::unlinkat(fd_.get(), link.name.c_str(), 0) != 0 && errno != ENOENT)
            refuse("cannot remove the link " + join(path_, link.name) + ": " + error_text(errno));
    }

    // What a start that was ended part-way left: temporary records and links, under names that
    // only the launcher uses. No other start is at work while the lock is held.
    void remove_leftovers() {
        for (const std::string& name : list(fd_.get())) {
            bool leftover = false;
            for (const std::string_view prefix : {record_temp_prefix, link_temp_prefix}) {
                const std::string_view rest = std::string_view(name).substr(std::min(name.size(), prefix.size()));
                leftover = leftover || (name.compare(0, prefix.size(), prefix) == 0 && !rest.empty() &&
                                        rest.find_first_not_of("0123456789") == std::string_view::npos);
            }
            struct stat st {};
            if (leftover && ::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                st.st_uid == ::geteuid() && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
                ::unlinkat(fd_.get(), name.c_str(), 0);
        }
    }

    std::string path_;
    std::string installed_;
    Fd fd_;
    Fd lock_;
    std::map<std::string, std::set<std::string>> recorded_;  // name -> the targets the launcher gave it
    std::string record_text_;                                // as it is on disk now; "" for none
    bool legacy_record_ = false;                             // bare names, as older launchers wrote
};

// ---- starting

[[noreturn]] void start(const std::string& program, int argc, char** argv) {
    std::vector<char*> args{const_cast<char*>(program.c_str())};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    refuse("cannot start the browser " + program + ": " + error_text(errno));
}

// True when the browser answers these arguments without its program folder: --help, --version, an
// option it refuses, or --run without a NAME. It reads them as the browser does: arguments that do
// not begin with '-' are ignored, "--" ends the options, --run takes the rest for the example, and
// --help and --version win over --list wherever they stand. --list and --run NAME need the folder
// the window would use.
bool answered_without_folder(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.empty() || arg[0] != '-' || arg == "--list") continue;
        if (arg == "--") return false;
        if (arg == "--run") return i + 1 == argc;
        return true;
    }
    return false;
}

// Says why, on the error stream and, away from a terminal, in a message box; the launcher's status
// is then 1.
int report(const std::string& text, const std::string& message_program) {
    std::fprintf(stderr, "Tamarel: %s\n", text.c_str());
    const bool display = !variable("DISPLAY").empty() || !variable("WAYLAND_DISPLAY").empty();
    if (!message_program.empty() && display && ::isatty(2) == 0) {
        const std::string shown = "Tamarel: " + text;
        char* args[] = {const_cast<char*>(message_program.c_str()), const_cast<char*>(shown.c_str()), nullptr};
        ::execv(message_program.c_str(), args);
    }
    return 1;
}

// Descriptors 0 to 2 are open from here on, so that nothing the launcher opens stands in for them.
void open_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != fd) std::_Exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    open_standard_streams();
    std::string message_program;
    try {
        const std::string self = own_program();
        if (self.empty()) refuse("cannot find where the launcher lies: " + error_text(errno));
        const std::string beside = self.substr(0, self.rfind('/') + 1) + TAMAREL_LAUNCHER_TO_FOLDER;
        Folder installed = open_folder(beside, Use::installed);
        struct stat st {};
        if (::fstatat(installed.fd.get(), message_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            message_program = join(installed.path, message_name);
        if (::fstatat(installed.fd.get(), browser_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            refuse("no browser in the program folder " + installed.path);
        if (installed.path.find('\n') != std::string::npos)
            refuse("the program folder's name " + installed.path + " holds a line break");
        // Options that need no folder reach the installed browser before any folder of the user's
        // is made or changed.
        if (answered_without_folder(argc, argv)) start(join(installed.path, browser_name), argc, argv);

        // An install into the user's own prefix is a program folder they can write. Root gets a
        // folder of its own as well, so that a system folder never receives a capture file.
        if (::fstat(installed.fd.get(), &st) == 0 && ::getuid() != 0 && st.st_uid == ::geteuid() &&
            (st.st_mode & S_IWUSR) != 0)
            start(join(installed.path, browser_name), argc, argv);

        const Folder own = user_folder();
        UserFolder folder(own, installed.path);
        folder.lock();
        folder.update(installed_names(installed.fd.get(), installed.path));
        // By its full name, which the browser takes its folder from; in the caller's folder.
        start(join(folder.path(), browser_name), argc, argv);
    } catch (const Refusal& refusal) {
        return report(refusal.text, message_program);
    }
}
