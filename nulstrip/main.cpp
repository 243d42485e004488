// nulstrip: copies a file or standard input to a file or standard output without zero bytes,
// translating as a text stream would: carriage returns dropped, Ctrl-Z ends the input, and line
// feeds written as carriage return and line feed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command_line.h"
#include "translate.h"

namespace {

using namespace nulstrip;

constexpr int exit_ok = 0;
constexpr int exit_cant_open = 3;
constexpr int exit_io_error = 4;
constexpr int exit_usage = 7;

constexpr std::size_t block_size = 128 * 1024;
unsigned char in_buf[block_size];
unsigned char out_buf[2 * block_size];  // every byte may be a line feed

bool write_all(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, p, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

void write_text(int fd, const char* text) {
    write_all(fd, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

[[noreturn]] void usage() {
    // Refusal is what the exit code says; a usage text that cannot be written changes nothing.
    write_text(STDOUT_FILENO, "nulstrip infile outfile                     " __DATE__
                              "\r\n"
                              "Remove zeros from stupid STL outputs.\r\n");
    std::exit(exit_usage);
}

[[noreturn]] void cant_open(const char* name, const char* mode) {
    std::fprintf(stderr, "couldn't open %s for %s.", name, mode);
    std::exit(exit_cant_open);
}

[[noreturn]] void io_error(const char* action, const char* name) {
    std::fprintf(stderr, "nulstrip: error %s %s: %s\n", action, name, std::strerror(errno));
    std::exit(exit_io_error);
}

int open_input(const char* name) {
    const int fd = open(name, O_RDONLY);
    struct stat st;
    // A directory is no text to copy, as on systems where it cannot be opened at all.
    if (fd < 0 || (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))) cant_open(name, "r");
    return fd;
}

// Opened without emptying it: the file is emptied only once it is known not to be the input.
int open_output(const char* name) {
    const int fd = open(name, O_WRONLY | O_CREAT, 0666);
    if (fd < 0) cant_open(name, "w");
    return fd;
}

bool same_regular_file(int a, int b) {
    struct stat sa;
    struct stat sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Copying a file onto itself would empty it, or read its own output until the disk is full.
[[noreturn]] void input_is_output(const char* in_name) {
    std::fprintf(stderr, "nulstrip: %s: input file is output file\n", in_name);
    std::exit(exit_cant_open);
}

void empty_output(int fd, const char* name) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) cant_open(name, "w");
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    constexpr SwitchConvention convention = SwitchConvention::windows;
#else
    constexpr SwitchConvention convention = SwitchConvention::posix;
#endif
    const CommandLine line = read_command_line(argc, argv, convention);
    if (line.refused) usage();

    const int in = line.input ? open_input(line.input) : STDIN_FILENO;
    const int out = line.output ? open_output(line.output) : STDOUT_FILENO;
    const char* in_name = line.input ? line.input : "standard input";
    const char* out_name = line.output ? line.output : "standard output";
    if (same_regular_file(in, out)) input_is_output(in_name);
    if (line.output) empty_output(out, line.output);

    for (;;) {
        const ssize_t got = read(in, in_buf, block_size);
        if (got < 0) {
            if (errno == EINTR) continue;
            io_error("reading", in_name);
        }
        if (got == 0) break;
        const Translated t = translate(in_buf, static_cast<std::size_t>(got), out_buf);
        if (!write_all(out, out_buf, t.written)) io_error("writing", out_name);
        if (t.ended) break;
    }
    // The last chance to learn that the data never reached the disk (NFS, quotas).
    if (close(out) != 0 && errno != EINTR) io_error("writing", out_name);
    return exit_ok;
}
