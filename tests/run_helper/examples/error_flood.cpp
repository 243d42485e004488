// Writes as many MiB as its argument says to its error stream, then "done" to its output.
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const long mib = argc > 1 ? std::atol(argv[1]) : 1;
    const std::string line = std::string(1023, 'e') + "\n";
    for (long k = 0; k < mib * 1024; ++k) std::cerr << line;
    std::cout << "done\n";
}
