// An example as a learner writes it, for the bench: named big.exe it prints TAMAREL_BENCH_BYTES
// bytes of numbered 80-byte lines, one << per line; named line.exe it prints that many 'x' as a
// single line without a line end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int, char** argv) {
    const char* bytes_text = std::getenv("TAMAREL_BENCH_BYTES");
    const long long bytes = bytes_text ? std::atoll(bytes_text) : 100LL << 20;
    const char* name = std::strrchr(argv[0], '/');
    name = name ? name + 1 : argv[0];
    if (std::strcmp(name, "line.exe") == 0) {
        std::cout << std::string(static_cast<std::size_t>(bytes), 'x');
        return 0;
    }
    char line[96];  // 80 bytes for numbers below a billion
    for (long long n = 0; n * 80 < bytes; ++n) {
        std::snprintf(line, sizeof line,
                      "line %09lld: the quick brown fox jumps over the lazy dog 0123456789 abcdefgh\n", n % 1000000000);
        std::cout << line;
    }
    return 0;
}
