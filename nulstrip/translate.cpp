#include "translate.h"

#include <bit>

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
      case 13:
        break;
      case 26:
        return {static_cast<std::size_t>(out - start), true};
      case 10:
        *out++ = 13;
        *out++ = 10;
        break;
      default:
        *out++ = c;
    }
  }
  return {static_cast<std::size_t>(out - start), false};
}

#ifdef __SSE2__

Translated translate(const unsigned char* in, std::size_t n, unsigned char* out) {
  unsigned char* const start = out;
  const __m128i zero = _mm_setzero_si128();
  const __m128i cr = _mm_set1_epi8(13);
  const __m128i lf = _mm_set1_epi8(10);
  const __m128i eof = _mm_set1_epi8(26);
  std::size_t pos = 0;
  // Segments are moved with whole 16-byte loads and stores that may reach up to 16 bytes past
  // the chunk, so the loop stops 32 bytes short of the end; out's 2 * n covers the stores too.
  for (; pos + 32 <= n; pos += 16) {
    const unsigned char* chunk = in + pos;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, cr)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, eof)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
      out += 16;
      continue;
    }
    unsigned from = 0;  // first byte of the chunk not yet handled
    do {
      const unsigned at = static_cast<unsigned>(std::countr_zero(mask));
      mask &= mask - 1;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + from)));
      out += at - from;
      const unsigned char c = chunk[at];
      if (c == 26) return {static_cast<std::size_t>(out - start), true};
      // Line feed or not, write the pair; only a line feed keeps it. Saves an unpredictable branch.
      out[0] = 13;
      out[1] = 10;
      out += c == 10 ? 2 : 0;
      from = at + 1;
    } while (mask != 0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + from)));
    out += 16 - from;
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
