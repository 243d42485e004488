// What every fuzz target shares: a reader that turns the fuzzer's bytes into arguments, and a
// check that stops the run with the broken invariant's text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The entry point libFuzzer calls, and the corpus replay too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

// Takes values from the front of the input; an exhausted input gives zeros and empty texts.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool flag() { return (byte() & 1) != 0; }
    char character() { return static_cast<char>(byte()); }
    std::int32_t int32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
        return static_cast<std::int32_t>(value);
    }
    // Mostly small numbers near the interesting edges, sometimes any 32-bit value.
    std::int32_t number() {
        const std::uint8_t kind = byte();
        if (kind < 192) return static_cast<std::int32_t>(kind) - 64;
        return int32();
    }
    // A text of at most `longest` bytes: a length byte (scaled), then the bytes.
    std::string text(std::size_t longest = 600) {
        std::size_t length = byte();
        if (length >= 250) length = (length - 249) * 1100;  // now and then a long one
        if (length > longest) length = longest;
        if (length > size_ - at_) length = size_ - at_;
        std::string out(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return out;
    }
    // Everything that is left.
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
        at_ = size_;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
