// What the run helper reads in a program file before it preloads its library: real programs of
// each kind, and damaged copies of them.
#include "elf_check.h"

#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using runhelper::ElfFacts;
using test_support::read_file;
using test_support::TempDir;

// Opens the file read-only and hands the descriptor to ReadElf, closing it once ReadElf returns. A
// failed open is recorded as a test failure; it does not end the test.
ElfFacts facts_of(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << file;
    const ElfFacts facts = runhelper::ReadElf(fd);
    ::close(fd);
    return facts;
}

const std::string examples = RUN_EXAMPLES_DIR;
// The facts of this library are the reference that TakesPreload compares each program against.
const std::string library = std::string(TAMAREL_BIN_DIR) + "/libtamarel-flush.so";

TEST(ElfCheck, TellsDynamicStaticAndSanitizedProgramsApart) {
    struct Case {
        std::string file;
        bool elf, interpreter, sanitized, takes_preload;
    };
    TempDir temp;
    // The library itself is an ELF file with no interpreter, so it does not take the preload. A
    // shell script and an empty file are not ELF at all. The static and ASan probes are listed
    // only when the build defines their macros.
    std::vector<Case> cases = {
        {examples + "/probe.exe", true, true, false, true},
        {examples + "/probe_exporting_asan.exe", true, true, true, false},
#ifdef HAVE_STATIC_PROBE
        {examples + "/probe_static.exe", true, false, false, false},
#endif
#ifdef HAVE_ASAN_PROBE
        {examples + "/probe_asan.exe", true, true, true, false},
#endif
        {library, true, false, false, false},
        {temp.write("script.exe", "#!/bin/sh\necho hi\n"), false, false, false, false},
        {temp.write("empty.exe"), false, false, false, false},
    };
    const ElfFacts ours = facts_of(library);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ElfFacts facts = facts_of(c.file);
        EXPECT_EQ(facts.elf, c.elf);
        EXPECT_EQ(facts.interpreter, c.interpreter);
        EXPECT_EQ(facts.sanitized, c.sanitized);
        EXPECT_EQ(runhelper::TakesPreload(facts, ours), c.takes_preload);
    }
}

TEST(ElfCheck, APreloadNeedsTheLibrarysMachine) {
    TempDir temp;
    std::string program = read_file(examples + "/probe.exe");
    ASSERT_GT(program.size(), 64u);
    const ElfFacts ours = facts_of(library);
    // Asserting first that an unchanged copy takes the preload means the failures that follow come
    // from the edits alone.
    ASSERT_TRUE(runhelper::TakesPreload(facts_of(temp.write("same.exe", program)), ours));
    // e_machine, in the host's byte order, right after e_ident and e_type.
    const std::uint16_t other = ours.machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
    // EI_NIDENT is 16 bytes, and e_type adds 2 more, so e_machine starts at offset 18.
    std::memcpy(program.data() + EI_NIDENT + 2, &other, sizeof other);
    EXPECT_FALSE(runhelper::TakesPreload(facts_of(temp.write("other.exe", program)), ours));
    // The other class is no program for a library of ours.
    program[EI_CLASS] = program[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
    // Only elf is checked here: a header of the other class is not read as a program at all.
    EXPECT_FALSE(facts_of(temp.write("class.exe", program)).elf);
}

// A file cut short anywhere never reads as one that takes the preload when the whole one does not.
TEST(ElfCheck, ACutFileNeverPassesForAnUnsanitizedProgram) {
    TempDir temp;
    const ElfFacts ours = facts_of(library);
    std::vector<std::string> sanitized = {examples + "/probe_exporting_asan.exe"};
#ifdef HAVE_ASAN_PROBE
    sanitized.push_back(examples + "/probe_asan.exe");
#endif
    for (const std::string& file : sanitized) {
        SCOPED_TRACE(file);
        const std::string whole = read_file(file);
        ASSERT_FALSE(whole.empty());
        std::vector<std::size_t> lengths;
        // Every length from 0 to 4095 bytes is tried, so each possible cut through the headers
        // near the start is covered.
        for (std::size_t n = 0; n < std::min<std::size_t>(whole.size(), 4096); ++n) lengths.push_back(n);
        // Beyond 4096 bytes, the step is about one 500th of the file. For a 1,000,000-byte file
        // the step is 2001, which adds 498 more cuts.
        for (std::size_t n = 4096; n < whole.size(); n += whole.size() / 500 + 1) lengths.push_back(n);
        for (const std::size_t n : lengths) {
            const ElfFacts facts = facts_of(temp.write("cut.exe", whole.substr(0, n)));
            // The whole file is sanitized and so refused the preload; a cut copy must be refused
            // too.
            EXPECT_FALSE(runhelper::TakesPreload(facts, ours)) << "cut at " << n;
        }
    }
}

}  // namespace
