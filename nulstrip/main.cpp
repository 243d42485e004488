// nulstrip: copies a file or standard input to a file or standard output without zero bytes,
// translating as a text stream would: carriage returns dropped, Ctrl-Z ends the input, and line
// feeds written as carriage return and line feed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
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
constexpr std::size_t page = 4096;
unsigned char in_buf[block_size];
unsigned char out_buf[page + 2 * block_size];  // a held-back partial page, then every byte a line feed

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

// A standard descriptor that the caller left closed stays free: a file opened into it would be
// taken for that stream, the input for the output or the output for where messages go.
int open_above_standard(const char* name, int flags) {
    const int fd = open(name, flags, 0666);
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
    const int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

// A closed standard input or output fails as its first read or write would.
int standard_stream(int fd, const char* action, const char* name) {
    if (fcntl(fd, F_GETFL) < 0) io_error(action, name);
    return fd;
}

int open_input(const char* name) {
    const int fd = open_above_standard(name, O_RDONLY);
    struct stat st;
    // A directory is no text to copy, as on systems where it cannot be opened at all.
    if (fd < 0 || (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))) cant_open(name, "r");
    return fd;
}

// Opened without emptying it: the file is emptied only once it is known not to be the input.
int open_output(const char* name) {
    const int fd = open_above_standard(name, O_WRONLY | O_CREAT);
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

    const char* in_name = line.input ? line.input : "standard input";
    const char* out_name = line.output ? line.output : "standard output";
    const int in = line.input ? open_input(line.input) : standard_stream(STDIN_FILENO, "reading", in_name);
    const int out = line.output ? open_output(line.output) : standard_stream(STDOUT_FILENO, "writing", out_name);
    if (same_regular_file(in, out)) input_is_output(in_name);
    if (line.output) empty_output(out, line.output);

    // Writes that end on a page boundary of the output cost the kernel less. Only input that a
    // read never waits for (a regular file) may hold back the last partial page for the next
    // block; any other input gets all its output written before the next read.
    struct stat in_st;
    const bool in_ready = fstat(in, &in_st) == 0 && S_ISREG(in_st.st_mode);
    const off_t start = lseek(out, 0, SEEK_CUR);
    std::size_t offset = start > 0 ? static_cast<std::size_t>(start) % page : 0;  // of out_buf[0]
    std::size_t held = 0;
    for (;;) {
        const ssize_t got = read(in, in_buf, block_size);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int read_errno = errno;
            write_all(out, out_buf, held);  // what came before the error is still copied
            errno = read_errno;
            io_error("reading", in_name);
        }
        const Translated t = translate(in_buf, static_cast<std::size_t>(got), out_buf + held);
        const std::size_t fill = held + t.written;
        const bool more = in_ready && static_cast<std::size_t>(got) == block_size && !t.ended;
        const std::size_t partial = more ? std::min((offset + fill) % page, fill) : 0;
        if (!write_all(out, out_buf, fill - partial)) io_error("writing", out_name);
        if (got == 0 || t.ended) break;
        std::memmove(out_buf, out_buf + fill - partial, partial);
        offset = (offset + fill - partial) % page;
        held = partial;
    }
    // The last chance to learn that the data never reached the disk (NFS, quotas).
    if (close(out) != 0 && errno != EINTR) io_error("writing", out_name);
    return exit_ok;
}
