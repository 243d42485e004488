// What the run helper needs to know of a program file before it preloads its library into it.
#pragma once
#include <cstdint>

namespace runhelper {

struct ElfFacts {
    bool elf = false;  // an ELF file of this host's class and byte order, its program headers read
    std::uint16_t machine = 0;
    bool interpreter = false;  // started through the dynamic loader (PT_INTERP): never for a static one
    bool sanitized = false;    // carries AddressSanitizer, whose run-time must be loaded before any other
};

// Reads the facts from the file open as `fd`; a file it cannot read through is no ELF.
ElfFacts ReadElf(int fd);

// True when `library` can be preloaded into `program`: both ELF for the same machine, the program
// dynamic and without AddressSanitizer.
bool TakesPreload(const ElfFacts& program, const ElfFacts& library);

}  // namespace runhelper
