// Writes program-like output to standard output: 60-byte lines of text ending in LF or CR LF,
// with a stray zero byte about every 100 bytes, BYTES of it rounded up to a whole line.
// Usage: nulstrip_bench_input lf|crlf BYTES
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "lf") != 0 && std::strcmp(argv[1], "crlf") != 0)) {
        std::fprintf(stderr, "usage: nulstrip_bench_input lf|crlf BYTES\n");
        return 2;
    }
    const bool crlf = std::strcmp(argv[1], "crlf") == 0;
    const unsigned long long total = std::strtoull(argv[2], nullptr, 10);
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789 = , ; ( ) [ ] 0x   count   ";
    static_assert(sizeof alphabet - 1 == 64);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {  // xorshift64: fast and the same on every run
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<char> buf(1 << 20);
    std::size_t fill = 0;
    unsigned long long written = 0;
    unsigned until_zero = 1 + next() % 199;  // gaps average 100 bytes
    const unsigned line_end = crlf ? 2 : 1;
    unsigned column = 0;
    while (written < total || column != 0) {
        char c;
        if (column >= 60 - line_end) {
            c = (crlf && column == 58) ? '\r' : '\n';
        } else if (--until_zero == 0) {
            c = '\0';
            until_zero = 1 + next() % 199;
        } else {
            c = alphabet[next() & 63];
        }
        column = c == '\n' ? 0 : column + 1;
        buf[fill++] = c;
        ++written;
        if (fill == buf.size() || (written >= total && column == 0)) {
            if (std::fwrite(buf.data(), 1, fill, stdout) != fill) return 1;
            fill = 0;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
