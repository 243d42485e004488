// The running program's own file, and the record of links that makes a user's program folder.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// The full name of the running program's file, however long; "" when the system cannot report
// it (as for a name longer than the host will give out). A program started through a link of a
// user's program folder (one that the folder's record names, see below) is that link: its folder
// is the program's folder. Any other link is followed to the file it leads to.
std::string ProgramFileName();

// A user's program folder holds links to an installed program folder's files, made by the
// launcher, and a hidden record of them: each link's name and the target it was given.
inline constexpr char LinkRecordName[] = ".tamarel-installed";

struct RecordedLink {
    std::string name;
    std::string target;  // "" for an entry of a record in the old form, which named links only
    bool operator==(const RecordedLink&) const = default;
};

// The entries of a record's text. Entries that name anything but a plain name in the folder (a
// `/`, `.` or `..`), or whose target is not a full name, are dropped.
std::vector<RecordedLink> ParseLinkRecord(std::string_view text);
// The text of a record of `links`; a link whose name or target could not be read back as it was
// (a line break in either, a name that is not plain) is left out.
std::string FormatLinkRecord(const std::vector<RecordedLink>& links);

}  // namespace rtl
