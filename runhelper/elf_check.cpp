#include "elf_check.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace runhelper {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);
using Dyn = ElfW(Dyn);
using Sym = ElfW(Sym);

constexpr unsigned char host_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char host_data = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// No real program has a table this large; a damaged file may claim one.
constexpr std::uint64_t most_table_bytes = std::uint64_t{64} << 20;

bool read_at(int fd, void* into, std::uint64_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::uint64_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

template <typename Entry>
bool read_table(int fd, std::vector<Entry>& table, std::uint64_t offset, std::uint64_t count) {
    if (count > most_table_bytes / sizeof(Entry)) return false;
    table.resize(count);
    return read_at(fd, table.data(), count * sizeof(Entry), offset);
}

// The string at `offset` of a string table; "" when it does not lie wholly inside.
std::string_view string_at(const std::vector<char>& strings, std::uint64_t offset) {
    if (offset >= strings.size()) return {};
    const char* start = strings.data() + offset;
    const void* end = std::memchr(start, '\0', strings.size() - offset);
    return end == nullptr ? std::string_view() : std::string_view(start, static_cast<const char*>(end) - start);
}

// Where the loaded address `address` comes from in the file.
std::optional<std::uint64_t> file_offset(const std::vector<Phdr>& headers, std::uint64_t address) {
    for (const Phdr& header : headers)
        if (header.p_type == PT_LOAD && address >= header.p_vaddr && address - header.p_vaddr < header.p_filesz)
            return header.p_offset + (address - header.p_vaddr);
    return std::nullopt;
}

bool sanitizer_library(std::string_view name) {
    return name.starts_with("libasan.so") || name.starts_with("libclang_rt.asan") || name.starts_with("libhwasan");
}

// A run-time linked in statically (clang's way) exports its entry points.
bool sanitizer_symbol(std::string_view name) { return name == "__asan_init" || name == "__hwasan_init"; }

// True when a library the program needs is a sanitizer's; nullopt when the table cannot be read.
std::optional<bool> needs_sanitizer(int fd, const std::vector<Phdr>& headers, const Phdr& dynamic) {
    std::vector<Dyn> entries;
    if (!read_table(fd, entries, dynamic.p_offset, dynamic.p_filesz / sizeof(Dyn))) return std::nullopt;
    std::vector<std::uint64_t> needed;
    std::uint64_t table = 0, table_size = 0;
    for (const Dyn& entry : entries) {
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_NEEDED) needed.push_back(entry.d_un.d_val);
        if (entry.d_tag == DT_STRTAB) table = entry.d_un.d_ptr;
        if (entry.d_tag == DT_STRSZ) table_size = entry.d_un.d_val;
    }
    if (needed.empty()) return false;
    const std::optional<std::uint64_t> offset = file_offset(headers, table);
    std::vector<char> strings;
    if (!offset || !read_table(fd, strings, *offset, table_size)) return std::nullopt;
    for (const std::uint64_t name : needed)
        if (sanitizer_library(string_at(strings, name))) return true;
    return false;
}

// True when the dynamic symbol table names a sanitizer's entry point; nullopt when it cannot be read.
std::optional<bool> exports_sanitizer(int fd, const Ehdr& header) {
    if (header.e_shoff == 0 || header.e_shnum == 0) return false;  // no section table: nothing to learn
    if (header.e_shentsize != sizeof(Shdr)) return std::nullopt;
    std::vector<Shdr> sections;
    if (!read_table(fd, sections, header.e_shoff, header.e_shnum)) return std::nullopt;
    for (const Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM) continue;
        if (section.sh_link >= sections.size()) return std::nullopt;
        const Shdr& names = sections[section.sh_link];
        std::vector<Sym> symbols;
        std::vector<char> strings;
        if (!read_table(fd, symbols, section.sh_offset, section.sh_size / sizeof(Sym)) ||
            !read_table(fd, strings, names.sh_offset, names.sh_size))
            return std::nullopt;
        for (const Sym& symbol : symbols)
            if (symbol.st_shndx != SHN_UNDEF && sanitizer_symbol(string_at(strings, symbol.st_name))) return true;
    }
    return false;
}

}  // namespace

ElfFacts ReadElf(int fd) {
    Ehdr header{};
    if (!read_at(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != host_class || header.e_ident[EI_DATA] != host_data ||
        header.e_phentsize != sizeof(Phdr))
        return {};
    std::vector<Phdr> headers;
    if (!read_table(fd, headers, header.e_phoff, header.e_phnum)) return {};
    ElfFacts facts;
    facts.elf = true;
    facts.machine = header.e_machine;
    const Phdr* dynamic = nullptr;
    for (const Phdr& entry : headers) {
        if (entry.p_type == PT_INTERP) facts.interpreter = true;
        if (entry.p_type == PT_DYNAMIC) dynamic = &entry;
    }
    if (!facts.interpreter) return facts;
    // Whatever cannot be read through counts as no ELF: better no preload than a wrong one.
    std::optional<bool> sanitized = dynamic != nullptr ? needs_sanitizer(fd, headers, *dynamic) : false;
    if (sanitized && !*sanitized) sanitized = exports_sanitizer(fd, header);
    if (!sanitized) return {};
    facts.sanitized = *sanitized;
    return facts;
}

bool TakesPreload(const ElfFacts& program, const ElfFacts& library) {
    return program.elf && library.elf && program.machine == library.machine && program.interpreter &&
           !program.sanitized;
}

}  // namespace runhelper
