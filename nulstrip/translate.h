#pragma once
// The filter's byte translation, one block at a time, with no state carried between blocks:
// bytes 0 and 13 are dropped, the first byte 26 ends the text, and 10 becomes 13 10.
#include <cstddef>

namespace nulstrip {

struct Translated {
    std::size_t written;  // bytes put into out
    bool ended;           // a byte 26 was met: nothing after it may be read or written
};

// Translates in[0..n) into out, which must hold 2 * n bytes (every byte may be a line feed).
// Vectorised where the compiler targets SSE2, else the same as translate_scalar.
Translated translate(const unsigned char* in, std::size_t n, unsigned char* out);

// The portable byte loop: the fallback, and the vector loop's tail.
Translated translate_scalar(const unsigned char* in, std::size_t n, unsigned char* out);

}  // namespace nulstrip
