// A small set over an enumeration of at most 32 values, written as `{akLeft, akTop}`.
#pragma once
#include <cstdint>
#include <initializer_list>

namespace vcl {

// Each value of E is one bit of a 32-bit mask, at the position of its underlying number: a value
// numbered 2 sets bit 2, so Bits() gives 4 for a set holding just it.
template <typename E>
class Set {
public:
    constexpr Set() = default;
    // A value listed twice only sets its bit again, so {a, a} equals {a}.
    constexpr Set(std::initializer_list<E> values) {
        for (E v : values) bits_ |= bit(v);
    }

    constexpr bool Contains(E v) const { return (bits_ & bit(v)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr Set& operator+=(E v) {
        bits_ |= bit(v);
        return *this;
    }
    constexpr Set& operator-=(E v) {
        bits_ &= ~bit(v);
        return *this;
    }
    constexpr Set operator+(E v) const {
        Set s = *this;
        s += v;
        return s;
    }
    constexpr Set operator-(E v) const {
        Set s = *this;
        s -= v;
        return s;
    }
    // With another Set, + is the union and * the intersection; + and - with one value return a
    // changed copy and leave this set as it is.
    constexpr Set operator+(Set other) const {
        Set s;
        s.bits_ = bits_ | other.bits_;
        return s;
    }
    constexpr Set operator*(Set other) const {
        Set s;
        s.bits_ = bits_ & other.bits_;
        return s;
    }
    // Only the masks are compared, so sets built in any order from the same values are equal.
    constexpr bool operator==(const Set&) const = default;
    constexpr std::uint32_t Bits() const { return bits_; }

private:
    static constexpr std::uint32_t bit(E v) { return std::uint32_t{1} << static_cast<unsigned>(v); }
    std::uint32_t bits_ = 0;
};

}  // namespace vcl
