/*
 * Tests DirSearch, which lists the entries of one directory whose names match a wildcard mask,
 * together with SplitSearchPattern, which splits a pattern into directory and mask by the path
 * convention, and MatchesMask itself. The search helper drains a DirSearch into a map keyed by
 * name, so results come out sorted and a name reported twice fails the test. The fixture fills a
 * directory with entries a file search must skip. MatchesMask is checked against a table and
 * against a separate recursive matcher on random short strings.
 */
#include "rtl/Convention.h"
#include "rtl/DirSearch.h"

#include "test_support/current_dir_scope.h"
#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using test_support::TempDir;
using test_support::write_file;

// Calls Next until it returns false, and one more call after that must still return false.
// std::map orders by byte value, so capitals sort first: "MiXeD.ExE" < "Zeta.EXE" < "alpha.exe".
std::map<std::string, rtl::TSearchRec> search(const std::string& pattern,
                                              rtl::DirSearch::Entries entries = rtl::DirSearch::Entries::Files,
                                              rtl::DirSearch::Details details = rtl::DirSearch::Details::Names) {
    std::map<std::string, rtl::TSearchRec> found;
    rtl::DirSearch s(pattern, entries, details);
    rtl::TSearchRec record;
    while (s.Next(record)) EXPECT_TRUE(found.emplace(record.Name, record).second) << "twice: " << record.Name;
    EXPECT_FALSE(s.Next(record));  // stays finished
    return found;
}

std::vector<std::string> names(const std::map<std::string, rtl::TSearchRec>& found) {
    std::vector<std::string> out;
    for (const auto& [name, record] : found) out.push_back(name);
    return out;
}

// An example directory with everything the search must pass over.
class ExampleDir : public ::testing::Test {
protected:
    // The fixture's entries: names starting with a dot, directories, a link to a file, a link to a
    // directory, a dangling link, a FIFO, a read-only file and a non-matching "alpha.exe.bak".
    // alpha.exe has 5 bytes for the size checks.
    void SetUp() override {
        write_file(dir / "alpha.exe", "12345");
        write_file(dir / "Zeta.EXE", "");
        write_file(dir / "MiXeD.ExE", "");
        write_file(dir / ".hidden.exe", "");
        write_file(dir / "readonly.exe", "", std::filesystem::perms{0444});
        write_file(dir / "notes.txt", "");
        write_file(dir / "alpha.exe.bak", "");
        std::filesystem::create_directory(dir / "demo.exe");
        std::filesystem::create_directory(dir / ".git");
        std::filesystem::create_symlink("alpha.exe", dir / "link.exe");
        std::filesystem::create_symlink("missing", dir / "dangling.exe");
        std::filesystem::create_directory_symlink("demo.exe", dir / "dirlink.exe");
        ASSERT_EQ(::mkfifo((dir / "pipe.exe").c_str(), 0644), 0);
    }
    TempDir dir;
};

TEST_F(ExampleDir, FindsOrdinaryFilesIgnoringCase) {
    // The five kept names leave out the hidden file, the directory, the link to a directory, the
    // dangling link and the FIFO. link.exe counts as a file and reports its target's size of 5, so
    // links are followed.
    const std::vector<std::string> expected = {"MiXeD.ExE", "Zeta.EXE", "alpha.exe", "link.exe", "readonly.exe"};
    EXPECT_EQ(names(search(dir / "*.exe")), expected);
    const auto found = search(dir / "*.exe", rtl::DirSearch::Entries::Files, rtl::DirSearch::Details::SizeAndMode);
    EXPECT_EQ(names(found), expected);
    EXPECT_EQ(found.at("alpha.exe").Size, 5);
    EXPECT_EQ(found.at("link.exe").Size, 5);  // the file it points to
    EXPECT_TRUE(found.at("readonly.exe").ReadOnly);
    EXPECT_FALSE(found.at("alpha.exe").ReadOnly);
    EXPECT_FALSE(found.at("alpha.exe").Directory);
}

// With no directory part the current directory is searched, in any letter case. "*" adds
// alpha.exe.bak and notes.txt but still leaves out names starting with a dot, and a directory
// named like the mask is not returned.
TEST_F(ExampleDir, SearchesTheCurrentDirectoryWithoutADirectoryPart) {
    test_support::CurrentDirScope enter(dir.path());
    EXPECT_EQ(names(search("*.EXE")),
              (std::vector<std::string>{"MiXeD.ExE", "Zeta.EXE", "alpha.exe", "link.exe", "readonly.exe"}));
    EXPECT_EQ(names(search("?eta.exe")), (std::vector<std::string>{"Zeta.EXE"}));
    EXPECT_EQ(names(search("ALPHA.EXE")), (std::vector<std::string>{"alpha.exe"}));
    EXPECT_EQ(names(search("*")), (std::vector<std::string>{"MiXeD.ExE", "Zeta.EXE", "alpha.exe", "alpha.exe.bak",
                                                            "link.exe", "notes.txt", "readonly.exe"}));
    EXPECT_TRUE(search("*.com").empty());
    EXPECT_TRUE(search("demo.exe").empty());
}

TEST_F(ExampleDir, TakesDirectoriesWhenAsked) {
    for (const auto details : {rtl::DirSearch::Details::Names, rtl::DirSearch::Details::SizeAndMode}) {
        // Asking for directories adds demo.exe and the link to it, both marked Directory, at
        // either level of detail.
        const auto found = search(dir / "*.exe", rtl::DirSearch::Entries::FilesAndDirectories, details);
        EXPECT_EQ(names(found), (std::vector<std::string>{"MiXeD.ExE", "Zeta.EXE", "alpha.exe", "demo.exe",
                                                          "dirlink.exe", "link.exe", "readonly.exe"}));
        EXPECT_TRUE(found.at("demo.exe").Directory);
        EXPECT_TRUE(found.at("dirlink.exe").Directory);
        EXPECT_FALSE(found.at("link.exe").Directory);
    }
}

TEST_F(ExampleDir, UsesTheWindowsConventionsDirectoryPart) {
    test_support::CurrentDirScope enter(dir.path());
    std::filesystem::create_directory(dir / "sub");
    write_file(dir / "sub/inner.exe", "");
    rtl::ConventionScope windows(rtl::PathConvention::Windows);
    // Under Windows both a backslash and a slash separate the directory part.
    EXPECT_EQ(names(search(".\\sub\\*.exe")), (std::vector<std::string>{"inner.exe"}));
    EXPECT_EQ(names(search("sub/*.exe")), (std::vector<std::string>{"inner.exe"}));
}

TEST(DirSearch, FindsNothingInAMissingDirectoryOrWithAnEmptyMask) {
    TempDir temp;
    write_file(temp / "a", "");
    // A missing directory gives nothing. So does a pattern ending in a slash, whose mask is empty:
    // an empty mask matches only an empty name, and no entry has one.
    EXPECT_TRUE(search(temp / "missing/*").empty());
    EXPECT_TRUE(search(temp.str() + "/").empty());
    EXPECT_TRUE(search("").empty());
    EXPECT_EQ(names(search(temp / "*")), std::vector<std::string>{"a"});
}

// Under Posix a backslash is an ordinary name character, so a pattern without a slash searches "."
// with the whole pattern as its mask. Under Windows backslashes become slashes, "C:" alone counts
// as the directory, and the directory part keeps its trailing slash.
TEST(DirSearch, SplitsPatternsByTheConvention) {
    struct Case {
        rtl::PathConvention convention;
        std::string pattern, directory, mask;
    };
    const std::vector<Case> cases = {
        {rtl::PathConvention::Posix, "*.exe", ".", "*.exe"},
        {rtl::PathConvention::Posix, "/usr/bin/*", "/usr/bin/", "*"},
        {rtl::PathConvention::Posix, "/x", "/", "x"},
        {rtl::PathConvention::Posix, "a\\b\\*.exe", ".", "a\\b\\*.exe"},
        {rtl::PathConvention::Windows, ".\\sub\\*.exe", "./sub/", "*.exe"},
        {rtl::PathConvention::Windows, "C:*.exe", "C:", "*.exe"},
        {rtl::PathConvention::Windows, "a/b\\c", "a/b/", "c"},
        {rtl::PathConvention::Windows, "dir\\", "dir/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        rtl::ConventionScope scope(c.convention);
        std::string directory, mask;
        rtl::SplitSearchPattern(c.pattern, directory, mask);
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(mask, c.mask);
    }
}

// The mask must cover the whole name, so "a.exe.bak" fails "*.exe". * may match nothing, ? matches
// exactly one character, only a to z fold, brackets are literal, and "**" acts as one star.
TEST(MatchesMask, MatchesWholeNamesWithWildcards) {
    struct Case {
        std::string name, mask;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"a.exe", "*.exe", true},
        {"A.EXE", "*.exe", true},
        {"a.exe", "*.EXE", true},
        {"a.exee", "*.exe", false},
        {"a.exe.bak", "*.exe", false},
        {".exe", "*.exe", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"", "?", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"aXbXc", "*x*x*", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*iss*ppix", false},
        {"a*b", "a*b", true},
        {"_", "?", true},
        {"\xe9", "\xc9", false},  // only a to z fold
        {"[a]", "[A]", true},
        {"abc", "**c", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " ~ " + c.mask);
        EXPECT_EQ(rtl::MatchesMask(c.name, c.mask), c.matches);
    }
}

// A plain recursive matcher, written separately, as the reference for random cases.
bool reference_match(const char* name, const char* mask) {
    // Folds only a to z by subtracting 32 ('a' 97 becomes 'A' 65). A star first tries matching
    // nothing, then consumes one name character and stays in place; this is exponential, but fine
    // at these lengths.
    const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (*mask == '\0') return *name == '\0';
    if (*mask == '*') return reference_match(name, mask + 1) || (*name != '\0' && reference_match(name + 1, mask));
    if (*name == '\0') return false;
    if (*mask == '?' || up(*mask) == up(*name)) return reference_match(name + 1, mask + 1);
    return false;
}

TEST(MatchesMask, AgreesWithAReferenceOnRandomCases) {
    std::mt19937 random(7);
    const std::string name_chars = "abAB";
    const std::string mask_chars = "abAB*?";
    // Seed 7; names of up to 7 characters and masks of up to 5. The four-letter alphabet makes
    // repeated letters and case clashes frequent.
    for (int round = 0; round < 20000; ++round) {
        std::string name, mask;
        for (unsigned k = random() % 8; k > 0; --k) name += name_chars[random() % name_chars.size()];
        for (unsigned k = random() % 6; k > 0; --k) mask += mask_chars[random() % mask_chars.size()];
        ASSERT_EQ(rtl::MatchesMask(name, mask), reference_match(name.c_str(), mask.c_str())) << name << " ~ " << mask;
    }
}

}  // namespace
