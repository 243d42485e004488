// A file's text made for the memo, away from the window's thread when the memo asks so: the
// document is filled through Scintilla's loader, which no view shows yet, and only handed to the
// view when complete. Making a document costs mostly its memory, and the first touch of memory is
// what takes the time: a document that grows step by step is copied again at each step, so it is
// made once, in the size that the first few megabytes foretell.
#include "internal/MemoLoad.h"

#include "rtl/Exception.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

// Scintilla's loader, which QScintilla's headers leave out: a document being filled with no view.
// Declared under Scintilla's own name, outside any namespace as there: checks of dynamic types
// then see the class that the document derives from, and the compiler cannot conclude that
// nothing implements it.
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

namespace vcl {

// The one place where the memo reads files.
FileFacts ReadFilePiece(const std::string& name, std::int64_t offset, std::size_t limit, std::string& out,
                        rtl::FinalLink link) {
    FileFacts facts;
    facts.link = link;
    out.clear();
    try {
        rtl::FileReader file(name, link);
        const rtl::FileReader::Status now = file.Now();
        facts.device = now.device;
        facts.inode = now.inode;
        facts.size = static_cast<std::int64_t>(now.size);
        facts.modified_ns = now.modified_ns;
        if (offset < facts.size && limit > 0) {
            out.resize(static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(limit), facts.size - offset)));
            out.resize(file.ReadAt(static_cast<std::uint64_t>(offset), out.data(), out.size()));
        }
        facts.readable = true;
    } catch (const rtl::EInOutError& e) {
        out.clear();
        facts.error = e.Message();
    }
    return facts;
}

namespace {

constexpr std::size_t piece_bytes = std::size_t{1} << 20;
// Shown text held back before the document is made, to foretell its size.
constexpr std::size_t foretell_bytes = std::size_t{4} << 20;
// How far from the middle of a file too big to show whole a line end is looked for.
constexpr std::size_t line_end_search = std::size_t{64} << 10;

class DocumentFill {
public:
    DocumentFill(const QsciScintilla* view, std::int64_t raw_total) : view_(view), raw_total_(raw_total) {}
    ~DocumentFill() {
        if (loader_) loader_->Release();
    }
    DocumentFill(const DocumentFill&) = delete;
    DocumentFill& operator=(const DocumentFill&) = delete;

    // Adds shown text, `raw_done` bytes of the file being read so far.
    bool Add(std::string_view shown, std::int64_t raw_done) {
        if (!loader_) {
            held_.append(shown);
            if (held_.size() < foretell_bytes) return true;
            const double ratio =
                static_cast<double>(held_.size()) / static_cast<double>(std::max<std::int64_t>(raw_done, 1));
            const auto foretold = static_cast<std::size_t>(ratio * static_cast<double>(raw_total_) * 1.02) + (64 << 10);
            if (!make(std::max(foretold, held_.size()))) return false;
            const bool added = add(held_);
            held_ = std::string();
            return added;
        }
        return add(shown);
    }
    // Hands the document, holding one reference, to `built`; false when memory ran out.
    bool Finish(std::string_view last, BuiltText& built) {
        if (!loader_) {
            if (!make(held_.size() + last.size())) return false;
            if (!add(held_)) return false;
        }
        if (!add(last)) return false;
        built.document = loader_->ConvertToDocument();
        built.loader = loader_;
        loader_ = nullptr;
        return true;
    }

private:
    bool make(std::size_t size) {
        loader_ = reinterpret_cast<ILoader*>(
            view_->SendScintilla(QsciScintilla::SCI_CREATELOADER, static_cast<unsigned long>(size),
                                 static_cast<long>(QsciScintilla::SC_DOCUMENTOPTION_STYLES_NONE)));
        return loader_ != nullptr;
    }
    bool add(std::string_view text) {
        return text.empty() || loader_->AddData(text.data(), static_cast<std::ptrdiff_t>(text.size())) == 0;
    }

    const QsciScintilla* view_;
    std::int64_t raw_total_;
    ILoader* loader_ = nullptr;
    std::string held_;
};

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ReleaseDocument(BuiltText& built) {
    if (built.loader) static_cast<ILoader*>(built.loader)->Release();
    built.loader = nullptr;
    built.document = nullptr;
}

std::string GroupedNumber(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return n < 0 ? "-" + digits : digits;
}

BuiltText BuildText(const QsciScintilla* view, const std::string& name, const FileFacts& facts,
                    std::int64_t shown_limit, const std::atomic<bool>& cancel) {
    BuiltText built;
    LineShaper& shaper = built.shaper;
    LineShaper::Lines done;
    std::string piece;
    const std::int64_t size = facts.size;
    const bool whole = size <= shown_limit;
    DocumentFill fill(view, whole ? size : shown_limit);
    std::int64_t raw_done = 0;
    bool out_of_memory = false;

    auto take_done = [&] {
        built.latin1_lines.insert(built.latin1_lines.end(), done.latin1_lines.begin(), done.latin1_lines.end());
        for (CutLine& cut : done.cut_lines) built.cut_lines.push_back(std::move(cut));
        const bool added = fill.Add(done.text, raw_done);
        done.Clear();
        out_of_memory = !added;
        return added;
    };
    // Feeds the file's bytes from `from` to `to`; false when the text cannot be complete.
    auto feed = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t at = from; at < to;) {
            if (cancel.load(std::memory_order_relaxed)) {
                built.cancelled = true;
                return false;
            }
            const FileFacts now = ReadFilePiece(
                name, at,
                static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(piece_bytes), to - at)),
                piece, facts.link);
            if (!now.readable) {
                built.error = now.error;
                return false;
            }
            if (!now.SameFile(facts) || piece.empty()) {
                built.changed = true;
                return false;
            }
            at += static_cast<std::int64_t>(piece.size());
            raw_done += static_cast<std::int64_t>(piece.size());
            shaper.Add(piece, done);
            if (!take_done()) return false;
        }
        return true;
    };

    bool complete = true;
    if (whole) {
        complete = feed(0, size);
    } else {
        // The beginning up to its last line end before the middle of the limit, the end from its
        // first line start after it, so that no line is shown in part where none need be.
        const std::int64_t half = shown_limit / 2;
        std::int64_t head_end = half;
        const auto look = static_cast<std::int64_t>(line_end_search);
        ReadFilePiece(name, std::max<std::int64_t>(0, half - look), line_end_search + 1, piece, facts.link);
        {
            const std::int64_t base = std::max<std::int64_t>(0, half - look);
            const std::string_view before = std::string_view(piece).substr(
                0,
                static_cast<std::size_t>(std::min<std::int64_t>(half - base, static_cast<std::int64_t>(piece.size()))));
            const std::size_t end = before.find_last_of("\r\n");
            if (end != std::string_view::npos) {
                head_end = base + static_cast<std::int64_t>(end) + 1;
                if (piece[end] == '\r' && end + 1 < piece.size() && piece[end + 1] == '\n') ++head_end;
            }
        }
        std::int64_t tail_start = size - (shown_limit - half);
        ReadFilePiece(name, tail_start, line_end_search, piece, facts.link);
        {
            const std::size_t end = piece.find_first_of("\r\n");
            if (end != std::string::npos)
                tail_start += static_cast<std::int64_t>(end) +
                              (piece[end] == '\r' && end + 1 < piece.size() && piece[end + 1] == '\n' ? 2 : 1);
        }
        complete = feed(0, head_end);
        if (complete) {
            if (!shaper.OpenLineEmpty()) shaper.Add("\n", done);
            shaper.Add("\xE2\x80\xA6 " + GroupedNumber(tail_start - head_end) + " bytes left out here \xE2\x80\xA6\n",
                       done);
            complete = take_done() && feed(tail_start, size);
        }
        built.notice = base_name(name) + " holds " + GroupedNumber(size) + " bytes, more than the memo shows (" +
                       GroupedNumber(shown_limit) + "): it shows the first " + GroupedNumber(head_end) +
                       " and the last " + GroupedNumber(size - tail_start) + ".";
    }
    if (out_of_memory) built.error = "Not enough memory for the text of \"" + name + "\"";
    if (built.cancelled || built.changed || out_of_memory) return built;

    // What came before a failed read still shows; the last line stays open for text added later.
    LineShaper::OpenLine open = shaper.ShowOpenLine();
    if (open.latin1) built.latin1_lines.push_back(shaper.Line());
    if (open.cut) built.cut_lines.push_back(std::move(open.cut_line));
    if (!fill.Finish(open.text, built)) built.error = "Not enough memory for the text of \"" + name + "\"";
    built.open_line = std::move(open.text);
    if (complete) {
        const FileFacts after = ReadFilePiece(name, 0, 0, piece, facts.link);
        if (!after.Unchanged(facts)) built.changed = true;
    }
    return built;
}

}  // namespace vcl
