/*
 * Splits output into lines for display, checking UTF-8 and cutting over-long lines. Utf8Check
 * validates a byte stream chunk by chunk and keeps a character that is split across chunks
 * pending. LineShaper uses it as it appends each chunk's lines to Lines: ordinary lines are copied
 * unchanged, and invalid ones are shown as Latin-1 converted to UTF-8. The part beyond
 * LineCutBytes is replaced with LineCutMarker. An unfinished last line stays open between calls.
 */
#include "vcl/LineText.h"

#include "vcl/QtText.h"

#include <algorithm>
#include <cstring>

namespace vcl {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the character a lead byte starts (1 for any byte that starts none).
std::size_t sequence_length(char lead) {
    const auto u = static_cast<unsigned char>(lead);
    return u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
}

// Finds line ends from left to right. Most lines end in LF and hold no CR: two fast scans, each
// over every byte at most once, beat one byte-by-byte loop.
class LineEnds {
public:
    explicit LineEnds(std::string_view bytes) : bytes_(bytes), lf_(find('\n', 0)), cr_(find('\r', 0)) {}
    // The position of the first CR or LF at or after `from`, or the size when there is none.
    std::size_t Next(std::size_t from) {
        // A cached position is searched again only once `from` has passed it, so each byte is
        // scanned at most once per kind. Example: in "ab\ncd\n", Next(0) is 2, Next(3) rescans to
        // 5, and Next(6) returns the size 6.
        if (lf_ != npos_ && lf_ < from) lf_ = find('\n', from);
        if (cr_ != npos_ && cr_ < from) cr_ = find('\r', from);
        return std::min(lf_ == npos_ ? bytes_.size() : lf_, cr_ == npos_ ? bytes_.size() : cr_);
    }

private:
    std::size_t find(char c, std::size_t from) const {
        if (from >= bytes_.size()) return npos_;
        const void* at = std::memchr(bytes_.data() + from, c, bytes_.size() - from);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - bytes_.data()) : npos_;
    }
    static constexpr std::size_t npos_ = std::string_view::npos;
    std::string_view bytes_;
    // The next LF and CR found so far (npos: none left).
    std::size_t lf_, cr_;
};

}  // namespace

void Utf8Check::Add(std::string_view bytes) {
    // The state outlives the call, so a character split across two chunks is checked whole; once
    // bad_ is set, the rest is skipped.
    for (std::size_t i = 0; i < bytes.size() && !bad_; ++i) {
        if (need_ == 0) {
            // Runs of ASCII eight bytes at a time.
            std::uint64_t word = 0;
            // memcpy reads a word at any alignment; the loop stops at the first word with a high
            // bit, and the byte code below starts at that word's first byte.
            while (i + sizeof word <= bytes.size()) {
                std::memcpy(&word, bytes.data() + i, sizeof word);
                if ((word & 0x8080808080808080u) != 0) break;
                i += sizeof word;
            }
            if (i == bytes.size()) break;
        }
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (need_ > 0) {
            if (c < low_ || c > high_) bad_ = true;
            --need_;
            low_ = 0x80;
            high_ = 0xBF;
            continue;
        }
        if (c < 0x80) continue;
        // No overlong forms, no surrogates, nothing above U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            need_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need_ = 2;
            // 0xE0 followed by less than 0xA0 would be overlong and 0xED above 0x9F a surrogate;
            // 0xF0 below 0x90 is overlong and 0xF4 above 0x8F lies past U+10FFFF.
            if (c == 0xE0) low_ = 0xA0;
            if (c == 0xED) high_ = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need_ = 3;
            if (c == 0xF0) low_ = 0x90;
            if (c == 0xF4) high_ = 0x8F;
        } else {
            bad_ = true;
        }
    }
}

void LineShaper::Add(std::string_view bytes, Lines& done) {
    std::size_t i = 0;
    // A chunk that ended on CR has already ended that line; an LF opening this chunk joins it as a
    // CRLF.
    if (pending_cr_ && !bytes.empty()) {
        pending_cr_ = false;
        if (bytes.front() == '\n') {
            done.text.push_back('\n');
            i = 1;
        }
    }
    // Lines that arrive whole, short and valid UTF-8 (nearly all of them) are copied in runs.
    std::size_t run = std::string_view::npos;
    auto end_run = [&](std::size_t at) {
        if (run != std::string_view::npos) done.text.append(bytes.substr(run, at - run));
        run = std::string_view::npos;
    };
    LineEnds ends(bytes);
    while (i < bytes.size()) {
        const std::size_t end = ends.Next(i);
        // With no line end left, the tail stays open for the next chunk or for ShowOpenLine.
        if (end == bytes.size()) {
            end_run(i);
            add_to_line(bytes.substr(i));
            return;
        }
        std::size_t next = end + 1;
        if (bytes[end] == '\r') {
            // A CR closing the chunk ends the line now, and the next Add settles whether an LF
            // follows.
            if (next == bytes.size())
                pending_cr_ = true;
            else if (bytes[next] == '\n')
                ++next;
        }
        const std::string_view text = bytes.substr(i, end - i);
        // A line qualifies only if none of it came in an earlier chunk, since a carried-over start
        // sits in prefix_. Qualifying lines stay in the run and are only counted.
        if (prefix_.empty() && text.size() <= LineCutBytes && IsValidUtf8(text)) {
            if (run == std::string_view::npos) run = i;
            ++line_;
        } else {
            end_run(i);
            add_to_line(text);
            end_line(bytes.substr(end, next - end), done);
        }
        i = next;
    }
    end_run(i);
}

void LineShaper::add_to_line(std::string_view bytes) {
    check_.Add(bytes);
    // Validity is checked over every byte, even beyond the cut. Example: with LineCutBytes - 2
    // bytes kept, 5 more keep 2 and add 3 to rest_length_, stored in rest_ only when keep_rests_.
    const std::size_t take = std::min(bytes.size(), LineCutBytes - prefix_.size());
    prefix_.append(bytes.substr(0, take));
    if (take == bytes.size()) return;
    if (keep_rests_) rest_.append(bytes.substr(take));
    rest_length_ += static_cast<std::int64_t>(bytes.size() - take);
}

bool LineShaper::shape(std::string& text, CutLine& cut) const {
    const bool valid = check_.Valid();
    std::size_t keep = prefix_.size();
    const bool is_cut = rest_length_ > 0;
    if (valid && is_cut && keep > 0) {
        // The cut goes before a character it would split.
        std::size_t lead = keep - 1;
        while (lead > 0 && is_continuation(prefix_[lead])) --lead;
        // Example: a kept tail of E2 82, the first two bytes of a three-byte character, puts keep
        // at the E2, so both bytes join the rest.
        if (lead + sequence_length(prefix_[lead]) > keep) keep = lead;
    }
    const std::size_t start = text.size();
    // A Latin-1 line has no characters to split, so all of prefix_ is converted.
    if (valid)
        text.append(prefix_, 0, keep);
    else
        AppendLatin1AsUtf8(prefix_, text);
    if (is_cut) {
        cut.line = line_;
        cut.shown_bytes = text.size() - start;
        cut.rest_length = static_cast<std::int64_t>(prefix_.size() - keep) + rest_length_;
        if (keep_rests_) cut.rest = prefix_.substr(keep) + rest_;
        text.append(LineCutMarker);
    }
    return !valid;
}

void LineShaper::end_line(std::string_view line_end, Lines& done) {
    CutLine cut;
    if (shape(done.text, cut)) done.latin1_lines.push_back(line_);
    if (rest_length_ > 0) done.cut_lines.push_back(std::move(cut));
    done.text.append(line_end);
    ++line_;
    ClearOpenLine();
}

LineShaper::OpenLine LineShaper::ShowOpenLine() const {
    OpenLine open;
    // Renders the unfinished line into a fresh OpenLine and leaves it open, so it can be shown
    // again as more bytes arrive.
    open.latin1 = shape(open.text, open.cut_line);
    open.cut = rest_length_ > 0;
    return open;
}

void LineShaper::ClearOpenLine() {
    prefix_.clear();
    rest_.clear();
    rest_.shrink_to_fit();
    rest_length_ = 0;
    check_.Reset();
}

void AppendLatin1AsUtf8(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out.push_back(c);
        } else {
            // Each byte stands for code point U+00XX, so 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

std::string Latin1FromShown(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto u = static_cast<unsigned char>(utf8[i]);
        if ((u == 0xC2 || u == 0xC3) && i + 1 < utf8.size()) {
            // Undoes AppendLatin1AsUtf8: C3 A9 gives (3 << 6) | 0x29 = 0xE9. Any other byte, and a
            // lead with no byte after it, is copied as it is.
            bytes.push_back(static_cast<char>(((u & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
            ++i;
        } else {
            bytes.push_back(utf8[i]);
        }
    }
    return bytes;
}

ShownLines ShowLines(std::string_view bytes, std::int32_t first_line) {
    ShownLines shown;
    // The usual case, one fast pass: everything is UTF-8 and goes on screen untouched.
    if (IsValidUtf8(bytes)) return shown;
    // An all-valid text has returned above with converted false and utf8 empty, so the caller
    // shows the bytes themselves. Here each line is checked alone, numbered from first_line.
    shown.converted = true;
    shown.utf8.reserve(bytes.size() + bytes.size() / 8);
    std::int32_t line = first_line;
    for (std::size_t start = 0; start < bytes.size();) {
        const auto end = static_cast<std::size_t>(
            std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), is_line_end) - bytes.begin());
        const std::string_view text = bytes.substr(start, end - start);
        if (IsValidUtf8(text)) {
            shown.utf8.append(text);
        } else {
            AppendLatin1AsUtf8(text, shown.utf8);
            shown.latin1_lines.push_back(line);
        }
        std::size_t next = end;
        if (next < bytes.size()) {
            // CRLF counts as one end only when both bytes are here; a lone CR or LF is one end
            // too, copied unchanged.
            next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
            shown.utf8.append(bytes.substr(end, next - end));
            ++line;
        }
        start = next;
    }
    return shown;
}

}  // namespace vcl
