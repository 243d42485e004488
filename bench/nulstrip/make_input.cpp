// Writes BYTES of one shape of input to standard output:
//   lf, crlf   program-like output: 60-byte lines of text ending in LF or CR LF, with a stray
//              zero byte about every 100 bytes, rounded up to a whole line;
//   zeros      nothing but zero bytes;
//   linefeeds  nothing but line feeds;
//   crlfpairs  nothing but CR LF pairs (BYTES rounded up to an even number).
// Usage: nulstrip_bench_input lf|crlf|zeros|linefeeds|crlfpairs BYTES
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool put(const char* p, std::size_t n) { return std::fwrite(p, 1, n, stdout) == n; }

int program_like(bool crlf, unsigned long long total) {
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
            if (!put(buf.data(), fill)) return 1;
            fill = 0;
        }
    }
    return 0;
}

// The pattern (one or two bytes) repeated until at least total bytes are out.
int repeated(const char* pattern, std::size_t size, unsigned long long total) {
    std::vector<char> buf(1 << 20);
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = pattern[i % size];
    total += (size - total % size) % size;
    while (total > 0) {
        const std::size_t n = total < buf.size() ? static_cast<std::size_t>(total) : buf.size();
        if (!put(buf.data(), n)) return 1;
        total -= n;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* shape = argc == 3 ? argv[1] : "";
    const unsigned long long total = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 0;
    int status;
    if (std::strcmp(shape, "lf") == 0 || std::strcmp(shape, "crlf") == 0) {
        status = program_like(std::strcmp(shape, "crlf") == 0, total);
    } else if (std::strcmp(shape, "zeros") == 0) {
        status = repeated("\0", 1, total);
    } else if (std::strcmp(shape, "linefeeds") == 0) {
        status = repeated("\n", 1, total);
    } else if (std::strcmp(shape, "crlfpairs") == 0) {
        status = repeated("\r\n", 2, total);
    } else {
        std::fprintf(stderr, "usage: nulstrip_bench_input lf|crlf|zeros|linefeeds|crlfpairs BYTES\n");
        return 2;
    }
    return status == 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
