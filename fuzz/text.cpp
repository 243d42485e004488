// The text and character helpers against rules written out here, byte by byte.
#include "Tovak/Tovak.h"
#include "fuzz_input.h"

#include <algorithm>

namespace {

// Only tab, LF, CR and space count; other control codes, such as 11 and 12, do not.
bool blank_class(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool alnum(unsigned char c) { return (c >= '0' && c <= '9') || lower(c) || (c >= 'A' && c <= 'Z'); }
// Only ASCII a to z change; bytes of 128 and above stay as they are.
unsigned char upper(unsigned char c) { return lower(c) ? static_cast<unsigned char>(c - 32) : c; }

template <typename Keep>
std::string kept(const std::string& text, Keep keep) {
    std::string out;
    for (const char c : text)
        if (keep(static_cast<unsigned char>(c))) out += c;
    return out;
}

// Reduces to -1, 0 or 1, so comparison results of different sizes can be matched against the
// model.
int sign(long long v) { return (v > 0) - (v < 0); }

// The order of the first n bytes of each, as unsigned bytes, optionally upper-cased.
int model_compare(const std::string& a, const std::string& b, std::int32_t n, bool fold) {
    // A count of n <= 0 compares two empty prefixes and gives 0. For "abc" against "abd": n=2
    // gives 0 and n=3 gives -1.
    const std::size_t limit = n > 0 ? static_cast<std::size_t>(n) : 0;
    const std::string x = a.substr(0, std::min(limit, a.size()));
    const std::string y = b.substr(0, std::min(limit, b.size()));
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        unsigned char p = static_cast<unsigned char>(x[i]);
        unsigned char q = static_cast<unsigned char>(y[i]);
        if (fold) {
            p = upper(p);
            q = upper(q);
        }
        // Bytes compare unsigned, so byte 200 sorts after 'z'. With fold set, 'a' against 'B'
        // becomes 'A' against 'B' and gives -1.
        if (p != q) return sign(static_cast<int>(p) - static_cast<int>(q));
    }
    // When the common part is equal, the shorter text sorts first: "ab" against "abc" with n=5
    // gives -1.
    return sign(static_cast<long long>(x.size()) - static_cast<long long>(y.size()));
}

// The position of needle at or after `start` (from 1) whose whole match lies within `window`
// characters from there; 0 when there is none or the needle is empty.
std::int32_t model_find(const std::string& needle, std::int32_t start, const std::string& text, std::int32_t window) {
    if (needle.empty() || start < 1) return 0;
    const std::size_t from = static_cast<std::size_t>(start) - 1;
    if (from >= text.size()) return 0;
    // substr stops at the end of the text, so the window only limits how far the match may reach.
    // For text "xxab", needle "ab" and start 2: the piece is "xab", the match is at 1, and the
    // result is 3.
    const std::string piece = text.substr(from, static_cast<std::size_t>(window));
    const std::size_t at = piece.find(needle);
    return at == std::string::npos ? 0 : static_cast<std::int32_t>(from + at + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::string a = input.text(12000);
    const std::string b = input.text();
    const std::int32_t n = input.number();
    const char c = input.character();
    const char d = input.character();
    const auto u = static_cast<unsigned char>(c);

    FUZZ_CHECK(Tovak::isdigit(c) == (u >= '0' && u <= '9'));
    FUZZ_CHECK(Tovak::isspace(c) == blank_class(u));
    FUZZ_CHECK(Tovak::ischar(c) == !blank_class(u));
    // isprint accepts every byte from 33 up, including 127 and 128 to 255; ischar is the exact
    // complement of isspace.
    FUZZ_CHECK(Tovak::isprint(c) == (u >= 32 && !blank_class(u)));
    char up = c;
    Tovak::makeupper(up);
    FUZZ_CHECK(static_cast<unsigned char>(up) == upper(u));

    FUZZ_CHECK(Tovak::despace(a) == kept(a, [](unsigned char x) { return !blank_class(x); }));
    std::string alnums = kept(a, alnum);
    for (char& x : alnums) x = static_cast<char>(upper(static_cast<unsigned char>(x)));
    // Letters and digits are kept and upper-cased: "a-1 b" gives "A1B".
    FUZZ_CHECK(Tovak::ualphan(a) == alnums);
    FUZZ_CHECK(Tovak::unlower(a) == kept(a, [](unsigned char x) { return !lower(x); }));

    // Only spaces are treated as breaks here: the word holds no space, is empty only when a is all
    // spaces, and starts at a's first non-space.
    const std::string word = Tovak::getaword(a);
    FUZZ_CHECK(word.find(' ') == std::string::npos);
    FUZZ_CHECK(word.empty() == (a.find_first_not_of(' ') == std::string::npos));
    if (!word.empty()) FUZZ_CHECK(a.compare(a.find_first_not_of(' '), word.size(), word) == 0);

    // uncontrol keeps only codes 32 to 126, in order, and says whether it took any away.
    std::string cleaned = a;
    const bool removed = Tovak::uncontrol(cleaned);
    const std::string printable = kept(a, [](unsigned char x) { return x >= 32 && x <= 126; });
    FUZZ_CHECK(removed == (printable.size() != a.size()));
    // Beyond 10000 bytes, only a prefix of the printable bytes is required, so long inputs may be
    // cut.
    FUZZ_CHECK(printable.compare(0, cleaned.size(), cleaned) == 0);
    if (a.size() <= 10000) FUZZ_CHECK(cleaned == printable);

    // The count stays below 20000 in size; a negative count must give an empty text.
    const std::int32_t count = n % 20000;
    FUZZ_CHECK(Tovak::spaces(count) == std::string(count > 0 ? static_cast<std::size_t>(count) : 0, ' '));

    // Line ends come off the end only: what is left is where the text began.
    const std::string one = Tovak::delineend(a);
    FUZZ_CHECK(a.compare(0, one.size(), one) == 0);
    // delineend removes either nothing or exactly two bytes, the first of which is CR.
    FUZZ_CHECK(one.size() == a.size() || (one.size() + 2 == a.size() && a[a.size() - 2] == '\r'));
    const std::string five = Tovak::unline(a);
    // unline may remove at most 10 trailing bytes.
    FUZZ_CHECK(a.compare(0, five.size(), five) == 0 && a.size() - five.size() <= 10);

    // es indexes from 1 and gives '\0' outside 1 to size.
    FUZZ_CHECK(Tovak::es(a, n) ==
               (n >= 1 && static_cast<std::size_t>(n) <= a.size() ? a[static_cast<std::size_t>(n) - 1] : '\0'));
    // lastchar always gives one character, counted from the end, so n=1 is the last byte; out of
    // range only the length is checked.
    const std::string last = Tovak::lastchar(a, n);
    FUZZ_CHECK(last.size() == 1);
    if (n >= 1 && static_cast<std::size_t>(n) <= a.size())
        FUZZ_CHECK(last[0] == a[a.size() - static_cast<std::size_t>(n)]);

    if (n >= 1) {
        // ipos must find b within 255 characters of position n, and position within 5000; note
        // their different argument orders.
        FUZZ_CHECK(Tovak::ipos(b, n, a) == model_find(b, n, a, 255));
        FUZZ_CHECK(Tovak::position(n, b, a) == model_find(b, n, a, 5000));
    }

    std::string removed_one = a;
    Tovak::removecharacter(removed_one, n);
    // An empty text, or n past the end, leaves a unchanged. Otherwise n <= 0 removes the first
    // byte, and at most 255 bytes after the removed one are kept: "abc" with n=2 gives "ac".
    if (a.empty() || n > static_cast<std::int32_t>(a.size())) {
        FUZZ_CHECK(removed_one == a);
    } else {
        const std::size_t at = static_cast<std::size_t>(std::max<std::int32_t>(n, 1)) - 1;
        FUZZ_CHECK(removed_one == a.substr(0, at) + a.substr(at + 1, 255));
    }
    std::string added = a;
    Tovak::addcharacter(added, n, c);
    // n is clamped to 1 through size+1, so n=0 inserts at the front and a huge n appends; at most
    // 10000 bytes after the new one are kept.
    const std::size_t insert_at =
        static_cast<std::size_t>(std::clamp<std::int64_t>(n, 1, static_cast<std::int64_t>(a.size()) + 1)) - 1;
    FUZZ_CHECK(added == a.substr(0, insert_at) + c + a.substr(insert_at, 10000));

    std::string replaced = a;
    Tovak::replacechar(c, d, replaced);
    FUZZ_CHECK(replaced.size() == a.size());
    for (std::size_t i = 0; i < a.size(); ++i) FUZZ_CHECK(replaced[i] == (a[i] == c ? d : a[i]));

    const std::size_t comma = a.find(',');
    // The result is the text after the first comma, at most 500 bytes: "a,b,c" gives "b,c".
    FUZZ_CHECK(Tovak::commaoid(a) == (comma == std::string::npos ? std::string() : a.substr(comma + 1, 500)));
    std::string colon_text = a;
    std::int32_t number = 12345;
    Tovak::colonoid(colon_text, number);
    const std::size_t colon = a.find(':');
    // With no colon, neither the text nor the number may change; otherwise the text becomes what
    // follows the first colon and the number becomes its decimal reading.
    if (colon == std::string::npos) {
        FUZZ_CHECK(colon_text == a && number == 12345);
    } else {
        FUZZ_CHECK(colon_text == a.substr(colon + 1, 500));
        FUZZ_CHECK(number == Tovak::wyxStrToInt(colon_text));
    }

    FUZZ_CHECK(sign(Tovak::CompareStrN(a, b, n)) == model_compare(a, b, n, false));
    FUZZ_CHECK(sign(Tovak::CompareTextN(a, b, n)) == model_compare(a, b, n, true));
    // Swapping the arguments must give the exact negation, not just the opposite sign.
    FUZZ_CHECK(Tovak::CompareStrN(a, b, n) == -Tovak::CompareStrN(b, a, n));
    // A case-insensitive match of exactly seven bytes: "default" passes, "DEFAULT " does not.
    FUZZ_CHECK(Tovak::isdefault(a) == (a.size() == 7 && model_compare(a, "DEFAULT", 7, true) == 0));
    return 0;
}
