#include "translate.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NULSTRIP_AVX512 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nulstrip {

namespace {

// What one byte becomes: up to two bytes to write, and how many of them count.
struct Spread {
    unsigned char bytes[2];
    unsigned char width;
};

constexpr std::array<Spread, 256> make_spreads() {
    std::array<Spread, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        t[c] = {{b, b}, 1};
    }
    t[0].width = 0;
    t[13].width = 0;
    t[10] = {{13, 10}, 2};
    return t;
}
constexpr std::array<Spread, 256> spreads = make_spreads();

// The byte loop for text without a byte 26: always stores two bytes and advances by the width,
// so no byte costs a branch. Needs 2 * n bytes of room at out.
std::size_t spread_bytes(const unsigned char* in, std::size_t n, unsigned char* out) {
    unsigned char* const start = out;
    for (std::size_t i = 0; i < n; ++i) {
        const Spread& s = spreads[in[i]];
        std::memcpy(out, s.bytes, 2);
        out += s.width;
    }
    return static_cast<std::size_t>(out - start);
}

// The length of the text: everything before the first byte 26, if there is one.
std::size_t text_length(const unsigned char* in, std::size_t n) {
    const void* eof = n ? std::memchr(in, 26, n) : nullptr;
    return eof ? static_cast<std::size_t>(static_cast<const unsigned char*>(eof) - in) : n;
}

}  // namespace

Translated translate_scalar(const unsigned char* in, std::size_t n, unsigned char* out) {
    const std::size_t text = text_length(in, n);
    return {spread_bytes(in, text, out), text < n};
}

#ifdef __SSE2__

namespace {

// Bit i set when block[i] equals one of the bytes, for the 64 bytes at block.
template <int... Bytes>
std::uint64_t bytes_mask(const unsigned char* block) {
    const auto hits = [block](int at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
        const __m128i hit = (_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(Bytes))) | ...);
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << at;
    };
    return hits(0) | hits(16) | hits(32) | hits(48);
}

// Copies 64 bytes whatever the caller needs; the caller advances by the part it wanted.
inline void copy64(unsigned char* to, const unsigned char* from) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), d);
}

// After this many bytes dropped or widened one by one in a block, the branch-free byte loop is
// cheaper for the rest than one gap copy per byte.
constexpr int dense_block = 12;

// Translates text without a byte 26.
std::size_t translate_text_sse2(const unsigned char* in, std::size_t n, unsigned char* out) {
    unsigned char* const start = out;
    const __m128i crlf = _mm_set1_epi16(static_cast<short>(13 | 10 << 8));
    std::size_t pos = 0;
    // Gaps move as whole 64-byte copies that may read and write up to 64 bytes past what they
    // keep, so the loop stops 128 bytes short of the end; out's 2 * n covers the overshoot.
    for (; pos + 128 <= n; pos += 64) {
        const unsigned char* block = in + pos;
        const std::uint64_t lf = bytes_mask<10>(block);
        std::uint64_t drop = bytes_mask<0, 13>(block);
        // A carriage return right before a line feed may stay, and that line feed then goes as
        // it came: CR LF text is copied untouched. Nothing carries over to the next block.
        std::uint64_t kept_cr = drop & (lf >> 1);
        if (kept_cr != 0) {
            kept_cr &= bytes_mask<13>(block);
            drop &= ~kept_cr;
        }
        const std::uint64_t widen = lf & ~(kept_cr << 1);
        std::uint64_t act = drop | widen;
        if (act == 0) {
            copy64(out, block);
            out += 64;
        } else if (drop == ~std::uint64_t{0}) {
            // nothing of the block stays
        } else if (widen == ~std::uint64_t{0}) {
            for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), crlf);
            out += 128;
        } else {
            unsigned from = 0;  // first byte of the block not yet handled
            for (int left = dense_block; act != 0 && left > 0; --left) {
                const unsigned at = static_cast<unsigned>(std::countr_zero(act));
                act &= act - 1;
                copy64(out, block + from);
                out += at - from;
                // Widened or dropped, write the pair; only a line feed keeps it. Saves a branch.
                out[0] = 13;
                out[1] = 10;
                out += (widen >> at & 1) * 2;
                from = at + 1;
            }
            // The byte before from was dropped or widened, never a kept carriage return, so the
            // plain rule gives the same bytes for the rest.
            if (act != 0) {
                out += spread_bytes(block + from, 64 - from, out);
            } else {
                copy64(out, block + from);
                out += 64 - from;
            }
        }
    }
    out += spread_bytes(in + pos, n - pos, out);
    return static_cast<std::size_t>(out - start);
}

}  // namespace

#endif

#ifdef NULSTRIP_AVX512

namespace {

#define NULSTRIP_AVX512_TARGET __attribute__((target("avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt")))

// Byte i / 2 for output slot i: each input byte gets a pair of slots, the first for the carriage
// return in front of a widened line feed, the second for the byte itself.
alignas(64) constexpr std::array<unsigned char, 128> pair_sources = [] {
    std::array<unsigned char, 128> t{};
    for (int i = 0; i < 128; ++i) t[i] = static_cast<unsigned char>(i / 2);
    return t;
}();

// Translates text without a byte 26, 64 bytes at a time with no branch per byte. A block that
// widens nothing is packed to the bytes it keeps; any other has every byte doubled into a pair of
// slots, carriage returns put into the first slots of widened line feeds, and packed to the
// slots it uses. Each store is 64 bytes, at most 64 past what it keeps: 2 * n covers that.
NULSTRIP_AVX512_TARGET std::size_t translate_text_avx512(const unsigned char* in, std::size_t n, unsigned char* out) {
    unsigned char* const start = out;
    const __m512i crs = _mm512_set1_epi8(13);
    constexpr std::uint64_t first_slots = 0x5555555555555555u;
    std::size_t pos = 0;
    for (; pos + 64 <= n; pos += 64) {
        const __m512i v = _mm512_loadu_si512(in + pos);
        const std::uint64_t lf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(10));
        const std::uint64_t cr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(13));
        const std::uint64_t zero = _mm512_cmpeq_epi8_mask(v, _mm512_setzero_si512());
        // As in the SSE2 blocks: CR LF stays as it is, and nothing carries to the next 64.
        const std::uint64_t kept_cr = cr & (lf >> 1);
        const std::uint64_t keep = ~(zero | (cr & ~kept_cr));
        const std::uint64_t widen = lf & ~(kept_cr << 1);
        if (widen == 0) {
            _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, v));
            out += _mm_popcnt_u64(keep);
            continue;
        }
        for (int half = 0; half < 2; ++half) {
            const __m512i sources = _mm512_load_si512(pair_sources.data() + 64 * half);
            const std::uint64_t crs_used = _pdep_u64(widen >> 32 * half, first_slots);
            const std::uint64_t used = crs_used | _pdep_u64(keep >> 32 * half, first_slots << 1);
            const __m512i pairs =
                _mm512_mask_mov_epi8(_mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, sources, v), crs_used, crs);
            _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(used, pairs));
            out += _mm_popcnt_u64(used);
        }
    }
    out += spread_bytes(in + pos, n - pos, out);
    return static_cast<std::size_t>(out - start);
}

bool avx512_usable() {
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

}  // namespace

#endif

namespace {

template <std::size_t (*text_loop)(const unsigned char*, std::size_t, unsigned char*)>
Translated translate_with(const unsigned char* in, std::size_t n, unsigned char* out) {
    const std::size_t text = text_length(in, n);
    return {text_loop(in, text, out), text < n};
}

constexpr Variant all_variants[] = {
#ifdef NULSTRIP_AVX512
    {"avx512", translate_with<translate_text_avx512>},
#endif
#ifdef __SSE2__
    {"sse2", translate_with<translate_text_sse2>},
#endif
    {"scalar", translate_scalar},
};

}  // namespace

std::span<const Variant> translate_variants() {
    std::span<const Variant> usable(all_variants);
#ifdef NULSTRIP_AVX512
    if (!avx512_usable()) usable = usable.subspan(1);
#endif
    return usable;
}

Translated translate(const unsigned char* in, std::size_t n, unsigned char* out) {
    return translate_variants().front().run(in, n, out);
}

}  // namespace nulstrip
