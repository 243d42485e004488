#include "translate.h"

#include <bit>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nulstrip {

Translated translate_scalar(const unsigned char* in, std::size_t n, unsigned char* out) {
    unsigned char* const start = out;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = in[i];
        switch (c) {
        case 0:
        case 13: break;
        case 26: return {static_cast<std::size_t>(out - start), true};
        case 10:
            *out++ = 13;
            *out++ = 10;
            break;
        default: *out++ = c;
        }
    }
    return {static_cast<std::size_t>(out - start), false};
}

#ifdef __SSE2__

namespace {

// Bit i set when block[i] is 0, 13, 26 or 10, for the 64 bytes at block.
std::uint64_t special_bytes(const unsigned char* block) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8(13);
    const __m128i lf = _mm_set1_epi8(10);
    const __m128i eof = _mm_set1_epi8(26);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, cr)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, eof)));
        mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * i);
    }
    return mask;
}

// Copies 64 bytes whatever the caller needs; the caller advances by the part it wanted.
void copy64(unsigned char* to, const unsigned char* from) {
    for (int i = 0; i < 4; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i)));
}

}  // namespace

Translated translate(const unsigned char* in, std::size_t n, unsigned char* out) {
    unsigned char* const start = out;
    std::size_t pos = 0;
    // Segments move as whole 64-byte copies that may read and write up to 64 bytes past what they
    // keep, so the loop stops 128 bytes short of the end; out's 2 * n covers the overshoot.
    for (; pos + 128 <= n; pos += 64) {
        const unsigned char* block = in + pos;
        std::uint64_t mask = special_bytes(block);
        unsigned from = 0;  // first byte of the block not yet handled
        while (mask != 0) {
            const unsigned at = static_cast<unsigned>(std::countr_zero(mask));
            mask &= mask - 1;
            copy64(out, block + from);
            out += at - from;
            const unsigned char c = block[at];
            if (c == 26) return {static_cast<std::size_t>(out - start), true};
            // Line feed or not, write the pair; only a line feed keeps it. Saves an unpredictable branch.
            out[0] = 13;
            out[1] = 10;
            out += c == 10 ? 2 : 0;
            from = at + 1;
        }
        copy64(out, block + from);
        out += 64 - from;
    }
    const Translated tail = translate_scalar(in + pos, n - pos, out);
    return {static_cast<std::size_t>(out - start) + tail.written, tail.ended};
}

#else

Translated translate(const unsigned char* in, std::size_t n, unsigned char* out) {
    return translate_scalar(in, n, out);
}

#endif

}  // namespace nulstrip
