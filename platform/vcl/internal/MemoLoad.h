// The memo's file reading, and the building of a file's text in a worker thread.
#pragma once
#include "rtl/FileReader.h"
#include "vcl/LineText.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QsciScintilla;

namespace vcl {

// A file as it stood at one look.
struct FileFacts {
    bool readable = false;
    std::string error;  // why it could not be read, naming the file
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    // How the name was read: every later read of the file takes it so too.
    rtl::FinalLink link = rtl::FinalLink::Follow;
    bool SameFile(const FileFacts& other) const { return device == other.device && inode == other.inode; }
    bool Unchanged(const FileFacts& other) const {
        return SameFile(other) && size == other.size && modified_ns == other.modified_ns;
    }
};

// Reads up to `limit` bytes of the regular file `name` from `offset` into `out` (replacing what it
// held), and says what the file is now, through rtl::FileReader: anything it refuses is unreadable,
// with its error; opening never waits.
FileFacts ReadFilePiece(const std::string& name, std::int64_t offset, std::size_t limit, std::string& out,
                        rtl::FinalLink link = rtl::FinalLink::Follow);

// A file's text made ready for the memo: a document of the view's kind, with what the memo keeps
// beside it.
struct BuiltText {
    void* document = nullptr;  // holds one reference, the taker's
    void* loader = nullptr;    // the same document as the loader that made it
    std::vector<std::int32_t> latin1_lines;
    std::vector<CutLine> cut_lines;
    // As it stood after the last byte, so that text added later continues the last line.
    LineShaper shaper;
    std::string open_line;  // the last line's shown form while it has no line end
    std::string notice;     // what the view leaves out of a file too big to show whole
    std::string error;      // a read that failed midway: the text holds what came before
    bool changed = false;   // the file changed while it was read: the text is not the file's
    bool cancelled = false;
};

// Builds the text of the file `name`, which `facts` describe: all of it when it is at most
// `shown_limit` bytes, else about shown_limit / 2 bytes of its beginning and as many of its end,
// with a line between them that says how much is left out. Runs in any thread: only the document
// is made through `view`, with a message that touches nothing of the view's own.
BuiltText BuildText(const QsciScintilla* view, const std::string& name, const FileFacts& facts,
                    std::int64_t shown_limit, const std::atomic<bool>& cancel);

// Lets the document go, in any thread, when no view has taken it.
void ReleaseDocument(BuiltText& built);

// A byte count with thousands separators.
std::string GroupedNumber(std::int64_t n);

}  // namespace vcl
