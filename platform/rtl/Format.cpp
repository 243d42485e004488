#include "rtl/Format.h"

#include "rtl/Exception.h"

#include <algorithm>

namespace rtl {

namespace {

// The widest field: a width beyond it, written or taken by '*', counts as this one.
constexpr std::int64_t widest = std::int64_t{1} << 20;

[[noreturn]] void report_error(std::string_view format, const std::string& what) {
    throw EConvertError("Invalid format \"" + std::string(format) + "\": " + what);
}

std::string decimal(std::int32_t value) {
    // Through 64 bits so that the smallest value negates cleanly.
    return std::to_string(static_cast<std::int64_t>(value));
}

// Works on the unsigned bits, so a negative number prints as its two's complement: -1 gives
// FFFFFFFF; the do-while makes 0 give "0".
std::string hex(std::int32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    auto bits = static_cast<std::uint32_t>(value);
    std::string out;
    do {
        out.insert(out.begin(), digits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    return out;
}

class Formatter {
public:
    Formatter(std::string_view format, const FormatArgs& args) : format_(format), args_(args) {}

    std::string run() {
        std::string out;
        out.reserve(format_.size() + 16);
        for (std::size_t i = 0; i < format_.size(); ++i) {
            if (format_[i] != '%') {
                out += format_[i];
                continue;
            }
            // directive returns the index of the letter, and the loop's ++i steps past it; for
            // "%%" that index is the second '%'.
            i = directive(i + 1, out);
        }
        return out;
    }

private:
    // Formats the directive whose text starts at `i` (behind the '%'); returns the index of its letter.
    std::size_t directive(std::size_t i, std::string& out) {
        if (i < format_.size() && format_[i] == '%') {
            out += '%';
            return i;
        }
        bool left = false;
        if (i < format_.size() && format_[i] == '-') {
            left = true;
            ++i;
        }
        std::int64_t width = 0;
        if (i < format_.size() && format_[i] == '*') {
            // used_ has already moved past the width argument when an error names it, so the
            // number reported is its 1-based position.
            const TVarRec& w = next("*");
            if (!w.IsInteger()) report_error(format_, "argument " + std::to_string(used_) + " is no width for '*'");
            // Example: -5 gives width 0, and 5000000 gives widest.
            width = std::clamp<std::int64_t>(w.Integer(), 0, widest);
            ++i;
        } else {
            while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
                // Capping at each step keeps the number from overflowing: "99999999" stops at
                // widest.
                width = std::min<std::int64_t>(width * 10 + (format_[i] - '0'), widest);
                ++i;
            }
        }
        // Reached by a trailing "%" or "%-5".
        if (i >= format_.size()) report_error(format_, "the format ends inside a directive");
        const char letter = format_[i];
        std::string field;
        switch (letter) {
        case 's':
        case 'S': {
            const TVarRec& a = next(std::string(1, letter));
            if (!a.IsText()) mismatch(letter);
            field = a.Text();
            break;
        }
        case 'd':
        case 'D': {
            const TVarRec& a = next(std::string(1, letter));
            if (!a.IsInteger()) mismatch(letter);
            field = decimal(a.Integer());
            break;
        }
        case 'x':
        case 'X': {
            const TVarRec& a = next(std::string(1, letter));
            if (!a.IsInteger()) mismatch(letter);
            field = hex(a.Integer());
            break;
        }
        default: report_error(format_, std::string("unknown directive '%") + letter + "'");
        }
        // Example: "%5d" with 42 makes field "42" and pad 3, giving "   42"; "%-5d" puts the
        // spaces after it. A field longer than the width is never cut.
        const auto pad =
            static_cast<std::size_t>(width) > field.size() ? static_cast<std::size_t>(width) - field.size() : 0;
        if (!left) out.append(pad, ' ');
        out += field;
        if (left) out.append(pad, ' ');
        return i;
    }

    const TVarRec& next(const std::string& wanted) {
        if (used_ >= args_.size()) report_error(format_, "no argument left for '%" + wanted + "'");
        // Incrementing after the read makes used_ the 1-based position of the argument just taken,
        // as mismatch reports it.
        return args_[used_++];
    }

    [[noreturn]] void mismatch(char letter) {
        report_error(format_, "argument " + std::to_string(used_) + " does not fit '%" + letter + "'");
    }

    std::string_view format_;
    const FormatArgs& args_;
    std::size_t used_ = 0;
};

}  // namespace

std::string Format(std::string_view format, const FormatArgs& args) { return Formatter(format, args).run(); }

}  // namespace rtl
