// std::bitset: flags, shifts and counts.
#include <bitset>
#include <iostream>

int main() {
    std::bitset<16> flags;
    // set returns the bitset itself, so the calls chain; bits 0, 3 and 15 give 1 + 8 + 32768 =
    // 32777.
    flags.set(0).set(3).set(15);
    std::cout << "flags         " << flags << " (count " << flags.count() << ")\n";
    // Bit 15 is shifted off the top, so the result has only bits 2 and 5 set.
    std::cout << "shifted << 2  " << (flags << 2) << '\n';
    std::cout << "flipped       " << ~flags << '\n';
    std::cout << "bit 3 is " << (flags.test(3) ? "set" : "clear") << ", bit 4 is " << (flags.test(4) ? "set" : "clear")
              << '\n';
    std::cout << "as number     " << flags.to_ulong() << '\n';
    // The leftmost character is the highest bit: 10100101 is 128 + 32 + 4 + 1 = 165.
    std::bitset<8> parsed(std::string("10100101"));
    std::cout << "parsed        " << parsed << " = " << parsed.to_ulong() << '\n';
    return 0;
}
