#pragma once
// The filter's byte translation, one block at a time, with no state carried between blocks:
// bytes 0 and 13 are dropped, the first byte 26 ends the text, and 10 becomes 13 10.
#include <cstddef>
#include <span>

namespace nulstrip {

struct Translated {
    std::size_t written;  // bytes put into out
    bool ended;           // a byte 26 was met: nothing after it may be read or written
};

using TranslateFn = Translated (*)(const unsigned char* in, std::size_t n, unsigned char* out);

// Translates in[0..n) into out, which must hold 2 * n bytes (every byte may be a line feed).
// The fastest of translate_variants.
Translated translate(const unsigned char* in, std::size_t n, unsigned char* out);

// The portable byte loop: the fallback, and the vector loops' tail.
Translated translate_scalar(const unsigned char* in, std::size_t n, unsigned char* out);

// The same translation in every form this build holds that the running processor can execute,
// fastest first, each with a name, so that tests can check them all.
struct Variant {
    const char* name;
    TranslateFn run;
};
std::span<const Variant> translate_variants();

}  // namespace nulstrip
