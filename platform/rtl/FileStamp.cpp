#include "rtl/FileStamp.h"

#include <sys/stat.h>

namespace rtl {

FileStamp StampFile(const std::string& name) {
    struct stat st {};
    // The entry itself: a link under the name is not the file a redirection writes.
    if (::lstat(name.c_str(), &st) != 0) return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.ctime_seconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    stamp.ctime_nanoseconds = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    return stamp;
}

bool WrittenBetween(const FileStamp& before, const FileStamp& after) {
    return after.exists && after.regular && after != before;
}

}  // namespace rtl
