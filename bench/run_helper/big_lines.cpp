// A learner's example that prints a lot: as many bytes as its argument says (100 MiB without one)
// of 80-byte lines on standard output, one << per line.
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const unsigned long long total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100ULL << 20;
    std::string line = std::string(79, '.') + "\n";
    for (unsigned long long written = 0; written + line.size() <= total; written += line.size()) {
        // A line of its own each time, as printed values make it.
        line[written / line.size() % 79] = static_cast<char>('a' + written % 26);
        std::cout << line;
    }
}
