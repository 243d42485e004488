// nulstrip's block translation against the rule written one byte at a time: 0 and 13 dropped,
// 26 ends the text, 10 written as 13 10, every other byte copied.
#include "fuzz_input.h"
#include "translate.h"

#include <vector>

namespace {

nulstrip::Translated byte_rule(const std::string& in, std::string& out) {
    for (const char c : in) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte == 13) continue;
        if (byte == 26) return {out.size(), true};
        if (byte == 10) out += '\r';
        out += c;
    }
    return {out.size(), false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    std::string expected;
    const nulstrip::Translated rule = byte_rule(in, expected);
    // Every form the processor can run, each with exactly the room the header asks for, so that any
    // write beyond it is caught.
    for (const nulstrip::Variant& variant : nulstrip::translate_variants()) {
        std::vector<unsigned char> out(2 * size);
        const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
        const nulstrip::Translated got = variant.run(bytes, size, out.data());
        FUZZ_CHECK(got.ended == rule.ended);
        FUZZ_CHECK(got.written == rule.written);
        FUZZ_CHECK(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got.written)) == expected);
    }
    return 0;
}
