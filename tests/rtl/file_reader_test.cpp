// The one reader of the files the programs show: what it reads, and what it refuses at once.
#include "rtl/FileReader.h"

#include "rtl/Exception.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"
#include "test_support/watchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_file;

// Builds rounds copies of the bytes 0 through 255 in order, so every byte value, the zero byte
// included, appears in a string of 256 × rounds bytes.
std::string every_byte(int rounds) {
    std::string all;
    for (int round = 0; round < rounds; ++round)
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    return all;
}

TEST(LoadFile, LoadsEveryByte) {
    TempDir temp;
    // 4000 rounds give 1,024,000 bytes.
    const std::string all = every_byte(4000);
    write_file(temp / "bytes", all);
    EXPECT_EQ(rtl::LoadFile(temp / "bytes"), all);
    write_file(temp / "empty", "");
    EXPECT_EQ(rtl::LoadFile(temp / "empty"), "");
    // Large enough to be loaded in huge pages.
    std::string large;
    // Appends decimal counters, one per line, until the text reaches at least (9 << 20) + 7 =
    // 9,437,191 bytes.
    for (int k = 0; large.size() < (std::size_t{9} << 20) + 7; ++k) large += std::to_string(k) + '\n';
    write_file(temp / "large", large);
    // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing megabytes of text.
    EXPECT_TRUE(rtl::LoadFile(temp / "large") == large);
}

TEST(LoadFile, ReadsFilesThatReportNoSize) {
    // A /proc file reports its size as zero, so LoadFile must read until the end of the file
    // rather than stop at the reported size.
    const std::string status = rtl::LoadFile("/proc/self/status");
    EXPECT_NE(status.find("Pid:"), std::string::npos);
}

TEST(FileReader, PiecesMakeTheWholeFile) {
    TempDir temp;
    const std::string all = every_byte(1000);
    write_file(temp / "bytes", all);
    // The limits split the 256,000 bytes evenly (1000), unevenly (4096), at exactly the file size,
    // and one past it.
    for (const std::size_t limit : {std::size_t{1000}, std::size_t{4096}, all.size(), all.size() + 1}) {
        rtl::FileReader file(temp / "bytes");
        EXPECT_EQ(file.SizeHint(), all.size());
        std::string joined;
        // An empty piece marks the end, so Next must not return one while bytes remain.
        for (std::string_view piece = file.Next(limit); !piece.empty(); piece = file.Next(limit)) {
            EXPECT_LE(piece.size(), limit);
            joined += piece;
        }
        EXPECT_TRUE(joined == all) << "pieces of " << limit;
    }
    rtl::FileReader status("/proc/self/status");
    // SizeHint gives 0 for a /proc file, yet Next still delivers its text.
    EXPECT_EQ(status.SizeHint(), 0u);
    EXPECT_NE(std::string(status.Next(1 << 16)).find("Pid:"), std::string::npos);
}

TEST(FileReader, ReadsFromAnyOffsetAndSeesTheFileGrow) {
    TempDir temp;
    const std::string name = temp / "growing";
    write_file(name, "0123456789");
    // Refuse is given for a plain file, which it must still read.
    rtl::FileReader file(name, rtl::FinalLink::Refuse);
    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(3, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(file.ReadAt(8, buffer, 16), 2u) << "fewer only where the file ends";
    EXPECT_EQ(file.ReadAt(10, buffer, 16), 0u);
    // UINT64_MAX - 1 plus a length of 16 would wrap past zero; the read must give 0 instead of
    // reading at a wrapped offset.
    EXPECT_EQ(file.ReadAt(UINT64_MAX - 1, buffer, 16), 0u) << "past what an offset can say";
    // Now describes the open file at that moment: device and inode identify it, and size follows
    // the file as it changes.
    const rtl::FileReader::Status before = file.Now();
    EXPECT_EQ(before.size, 10u);

    // Appends through a separate stream opened by name; the reader must see the growth without
    // reopening.
    std::ofstream(name, std::ios::binary | std::ios::app) << "abc";
    const rtl::FileReader::Status after = file.Now();
    EXPECT_EQ(after.size, 13u);
    EXPECT_EQ(after.device, before.device);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(file.ReadAt(10, buffer, 16), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // The moved-to temporary must carry the open file on, so the read still succeeds.
    EXPECT_EQ(rtl::FileReader(std::move(file)).ReadAt(0, buffer, 2), 2u) << "a moved reader reads on";
}

// Every way in refuses what is not a regular file, at once: before, a FIFO blocked the opening and
// a link to /dev/zero read without end.
TEST(FileReader, RefusesAnythingButARegularFileAtOnce) {
    TempDir temp;
    write_file(temp / "file", "text\n");
    ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", temp / "zero");
    fs::create_symlink(temp / "fifo", temp / "to fifo");
    fs::create_symlink(temp / "file", temp / "to file");
    fs::create_symlink(temp / "missing", temp / "dangling");

    // error holds the exact EInOutError message a case expects.
    struct Case {
        std::string name;
        rtl::FinalLink link;
        std::optional<std::string> error;  // none: it reads the file
    };
    using rtl::FinalLink;
    // In the table, a name that cannot be opened gives "Cannot open", while a wrong file type or a
    // refused final link gives "Cannot read".
    const auto open_error = [&](const std::string& name, const std::string& reason) {
        return "Cannot open file \"" + (temp / name) + "\": " + reason;
    };
    const auto read_error = [&](const std::string& name, const std::string& reason) {
        return "Cannot read file \"" + (temp / name) + "\": " + reason;
    };
    // Refuse turns any final symbolic link into an error, even one to a regular file or to
    // nothing. Follow judges the target instead, so a link to /dev/zero fails as not a regular
    // file. A name with a zero byte inside fails at once with Invalid argument.
    const std::vector<Case> cases = {
        {"file", FinalLink::Follow, std::nullopt},
        {"file", FinalLink::Refuse, std::nullopt},
        {"to file", FinalLink::Follow, std::nullopt},
        {"to file", FinalLink::Refuse, read_error("to file", "Is a symbolic link")},
        {"missing", FinalLink::Follow, open_error("missing", "No such file or directory")},
        {"dangling", FinalLink::Follow, open_error("dangling", "No such file or directory")},
        {"dangling", FinalLink::Refuse, read_error("dangling", "Is a symbolic link")},
        {"fifo", FinalLink::Follow, read_error("fifo", "Not a regular file")},
        {"fifo", FinalLink::Refuse, read_error("fifo", "Not a regular file")},
        {"to fifo", FinalLink::Follow, read_error("to fifo", "Not a regular file")},
        {"zero", FinalLink::Follow, read_error("zero", "Not a regular file")},
        {"zero", FinalLink::Refuse, read_error("zero", "Is a symbolic link")},
        {".", FinalLink::Follow, read_error(".", "Is a directory")},
        {std::string("file\0x", 6), FinalLink::Follow, open_error(std::string("file\0x", 6), "Invalid argument")},
    };
    // Lives until the test ends, so its limits of 10 seconds and 64 MiB cover every case in the
    // loop.
    const test_support::Watchdog watchdog("a read of what is not a regular file", std::chrono::seconds(10),
                                          std::size_t{64} << 20);
    for (const Case& c : cases) {
        const std::string name = temp / c.name;
        SCOPED_TRACE(::testing::PrintToString(c.name) + (c.link == FinalLink::Refuse ? ", links refused" : ""));
        // TryOpen signals refusal with an empty optional, so the optional must be empty exactly
        // when an error is expected.
        EXPECT_EQ(rtl::FileReader::TryOpen(name, c.link).has_value(), !c.error);
        try {
            // LoadFile either returns the text or throws. On a throw, value_or("none") makes an
            // unexpected error fail with a readable mismatch.
            EXPECT_EQ(rtl::LoadFile(name, c.link), "text\n");
            EXPECT_FALSE(c.error) << "no error raised";
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.Message(), c.error.value_or("none"));
        }
        if (c.error) {
            // Building a FileReader directly must throw for the same names.
            EXPECT_THROW(rtl::FileReader(name, c.link), rtl::EInOutError);
        }
    }
}

}  // namespace
