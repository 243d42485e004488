// safe_format against a formatter written out here: the same text for every format that fits its
// arguments, the five-line fallback for every other, never an exception, and widths bounded.
#include "Tovak/Tovak.h"
#include "fuzz_input.h"

#include <algorithm>
#include <optional>

namespace {

// Caps every width the model computes, from digits or '*', at 1048576, so padding stays bounded.
constexpr std::int64_t widest = std::int64_t{1} << 20;

// Writes the 32-bit two's-complement value in uppercase hex with no leading zeros: -1 gives
// FFFFFFFF. The do-while makes 0 give "0".
std::string hex_digits(std::int32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    auto bits = static_cast<std::uint32_t>(value);
    std::string out;
    do {
        out.insert(out.begin(), digits[bits & 15u]);
        bits >>= 4;
    } while (bits != 0);
    return out;
}

// The formatted text, or nothing when the format does not fit its arguments.
std::optional<std::string> model_format(const std::string& format, const rtl::FormatArgs& args) {
    std::string out;
    std::size_t next = 0;
    // Plain characters are copied as they are. Each '%' starts a spec: "%%" gives a percent sign;
    // otherwise an optional '-', an optional width (either '*' or digits), then one letter. Each
    // '*' and each letter take the next argument in order, and any mismatch means the format does
    // not fit.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // A lone '%' at the end moves i past the format, so no branch matches until the end check
        // returns nullopt.
        if (++i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        const bool left = i < format.size() && format[i] == '-';
        if (left) ++i;
        std::int64_t width = 0;
        if (i < format.size() && format[i] == '*') {
            if (next >= args.size() || !args[next].IsInteger()) return std::nullopt;
            // A negative '*' width becomes 0; a huge one becomes widest.
            width = std::clamp<std::int64_t>(args[next++].Integer(), 0, widest);
            ++i;
        } else {
            // Taking the minimum at each digit stops overflow: "99999999" gives 1048576.
            for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
                width = std::min(width * 10 + (format[i] - '0'), widest);
        }
        // A spec with no letter, or with no argument left for it, does not fit.
        if (i >= format.size() || next >= args.size()) return std::nullopt;
        const rtl::TVarRec& arg = args[next++];
        std::string field;
        switch (format[i]) {
        case 's':
        case 'S':
            if (!arg.IsText()) return std::nullopt;
            field = arg.Text();
            break;
        case 'd':
        case 'D':
            if (!arg.IsInteger()) return std::nullopt;
            field = std::to_string(arg.Integer());
            break;
        case 'x':
        case 'X':
            if (!arg.IsInteger()) return std::nullopt;
            field = hex_digits(arg.Integer());
            break;
        // Any other letter, such as 'f', makes the format unfit.
        default: return std::nullopt;
        }
        // The field is padded up to the width, never cut: width 5 with "42" adds 3 spaces, before
        // the field unless '-' was given.
        const std::size_t pad =
            static_cast<std::size_t>(width) > field.size() ? static_cast<std::size_t>(width) - field.size() : 0;
        if (!left) out.append(pad, ' ');
        out += field;
        if (left) out.append(pad, ' ');
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::string format = input.text(300);
    if (std::count(format.begin(), format.end(), '%') > 24) return 0;  // keeps each run small
    rtl::FormatArgs args;
    // Builds up to seven arguments, each an integer or a text of at most 40 bytes, chosen by a
    // flag.
    const std::size_t count = input.byte() % 8;
    for (std::size_t i = 0; i < count; ++i) {
        if (input.flag())
            args.emplace_back(input.number());
        else
            args.emplace_back(input.text(40));
    }
    const std::string got = Tovak::safe_format(format, args);
    const std::optional<std::string> expected = model_format(format, args);
    // When the model fits, the output must match it exactly. Otherwise only the fallback's fixed
    // opening and its closing copy of the format are checked; the error text between them is not.
    if (expected) {
        FUZZ_CHECK(got == *expected);
    } else {
        const std::string head = "Format() error in program!\r\nError:\r\n";
        const std::string foot = "\r\nFormat:\r\n" + format;
        // This size check keeps both compares in range and stops the head and foot from
        // overlapping.
        FUZZ_CHECK(got.size() >= head.size() + foot.size());
        FUZZ_CHECK(got.compare(0, head.size(), head) == 0);
        FUZZ_CHECK(got.compare(got.size() - foot.size(), foot.size(), foot) == 0);
    }
    return 0;
}
