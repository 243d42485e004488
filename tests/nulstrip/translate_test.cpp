#include "translate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nulstrip::Translated;
using nulstrip::TranslateFn;

// The rule written out plainly, one byte at a time, independent of the code under test.
struct Expected {
    std::string bytes;
    bool ended = false;
};
Expected reference(std::string_view in) {
    Expected e;
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 26) {
            e.ended = true;
            break;
        }
        if (c == 0 || c == 13) continue;
        if (c == 10) e.bytes += '\r';
        e.bytes += ch;
    }
    return e;
}

// Input and output in buffers of exactly the documented sizes, so the sanitizer sees any overrun.
Expected run(TranslateFn fn, std::string_view in) {
    std::vector<unsigned char> src(in.begin(), in.end());
    std::vector<unsigned char> dst(2 * in.size());
    const Translated t = fn(src.data(), src.size(), dst.data());
    EXPECT_LE(t.written, dst.size());
    return {std::string(dst.begin(), dst.begin() + static_cast<std::ptrdiff_t>(t.written)), t.ended};
}

// translate itself, and every form of it that this processor can run.
std::vector<nulstrip::Variant> implementations() {
    std::vector<nulstrip::Variant> all{{"translate", nulstrip::translate}};
    for (const nulstrip::Variant& v : nulstrip::translate_variants()) all.push_back(v);
    return all;
}

void expect_matches_reference(std::string_view in, const std::string& what) {
    static const std::vector<nulstrip::Variant> all = implementations();
    const Expected want = reference(in);
    for (const nulstrip::Variant& impl : all) {
        const Expected got = run(impl.run, in);
        ASSERT_EQ(got.bytes, want.bytes) << impl.name << " on " << what;
        ASSERT_EQ(got.ended, want.ended) << impl.name << " on " << what;
    }
}

TEST(NulstripTranslate, EveryByteValueAtEveryPositionOfABlock) {
    // 200 bytes: positions reach every vector loop's first and last full chunks and the tail.
    for (int value = 0; value < 256; ++value) {
        for (std::size_t pos = 0; pos < 200; ++pos) {
            std::string in(200, 'x');
            in[pos] = static_cast<char>(value);
            expect_matches_reference(in, "byte " + std::to_string(value) + " at " + std::to_string(pos));
        }
    }
}

TEST(NulstripTranslate, LineEndsStraddlingEveryPosition) {
    // A carriage return kept before its line feed must not be kept when the two fall into
    // different chunks, nor the line feed widened twice.
    using namespace std::string_view_literals;
    for (std::string_view end : {"\r\n"sv, "\r\r\n"sv, "\0\n"sv, "\n\r"sv, "\r\0\n"sv, "\n\n"sv}) {
        for (std::size_t pos = 0; pos + end.size() <= 200; ++pos) {
            std::string in(200, 'x');
            in.replace(pos, end.size(), end);
            expect_matches_reference(in, "line end " + std::to_string(end.size()) + " bytes at " + std::to_string(pos));
        }
    }
}

TEST(NulstripTranslate, BlocksMadeOnlyOfSpecialBytes) {
    using namespace std::string_view_literals;
    for (std::size_t n : {0u, 1u, 15u, 16u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u}) {
        for (std::string_view unit : {"\n"sv, "\0"sv, "\r"sv, "\r\n"sv, "\n\0\r\n"sv}) {
            std::string in;
            for (std::size_t i = 0; i < n; ++i) in += unit[i % unit.size()];
            expect_matches_reference(in,
                                     "run of " + std::to_string(n) + " from a unit of " + std::to_string(unit.size()));
        }
    }
}

TEST(NulstripTranslate, AgreesWithByteAtATimeRuleOnRandomBlocks) {
    std::mt19937 rng(20050506);
    // Dense specials find mistakes in chunk bookkeeping; sparse ones exercise the clean-chunk path.
    const int special_percent[] = {1, 3, 10, 50, 90};
    const unsigned char specials[] = {0, 10, 13, 26};
    for (int round = 0; round < 4000; ++round) {
        const int percent = special_percent[round % 5];
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, round % 50 == 0 ? 70000 : 300)(rng);
        std::string in(n, '\0');
        for (char& ch : in) {
            const bool special = static_cast<int>(rng() % 100) < percent;
            // Ctrl-Z only now and then, or most blocks would end within their first bytes.
            const unsigned char c =
                special ? specials[rng() % (rng() % 8 == 0 ? 4 : 3)] : static_cast<unsigned char>(rng() % 256);
            ch = static_cast<char>(c);
        }
        expect_matches_reference(in, "random block " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
