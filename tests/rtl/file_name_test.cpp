/*
 * Drives the file-name splitting functions through tables of names, one table per path convention,
 * which ConventionScope holds while check runs. For every name, ExtractFilePath, ExtractFileName
 * and ExtractFileExt must give the listed parts, and ChangeFileExt must swap the extension for
 * ".cpp". Only the Windows convention knows drive colons and backslashes, and only Posix splits at
 * '/'. The extension runs from the last dot after the last separator the convention recognises, so
 * a dot behind an unrecognised separator still counts.
 */
#include "rtl/Convention.h"
#include "rtl/FileName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rtl::PathConvention;

struct Case {
    std::string name;
    std::string path, file, ext, as_cpp;  // as_cpp: ChangeFileExt(name, ".cpp")
};

void check(PathConvention convention, const std::vector<Case>& cases) {
    // The chosen convention stays in force for every case in the loop.
    rtl::ConventionScope scope(convention);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::ExtractFilePath(c.name), c.path);
        EXPECT_EQ(rtl::ExtractFileName(c.name), c.file);
        EXPECT_EQ(rtl::ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(rtl::ChangeFileExt(c.name, ".cpp"), c.as_cpp);
    }
}

TEST(FileName, SplitsByTheWindowsConvention) {
    // Under Windows the drive colon ends the path, so "C:prog" splits into "C:" and "prog". Only
    // the final dot counts, so "prog.tar.gz" keeps "prog.tar" before ".cpp". A dot in a directory
    // part such as "x.y\" is never taken as the extension.
    check(PathConvention::Windows,
          {
              {"C:\\x\\a.exe", "C:\\x\\", "a.exe", ".exe", "C:\\x\\a.cpp"},
              {"C:prog", "C:", "prog", "", "C:prog.cpp"},
              {"C:", "C:", "", "", "C:.cpp"},
              {"C:\\x\\", "C:\\x\\", "", "", "C:\\x\\.cpp"},
              {"a.b\\prog", "a.b\\", "prog", "", "a.b\\prog.cpp"},
              {"C:\\x.y\\prog.tar.gz", "C:\\x.y\\", "prog.tar.gz", ".gz", "C:\\x.y\\prog.tar.cpp"},
              {"prog.", "", "prog.", ".", "prog.cpp"},
              {".profile", "", ".profile", ".profile", ".cpp"},
              {"alpha.exe", "", "alpha.exe", ".exe", "alpha.cpp"},
              {"\\\\server\\share\\f.txt", "\\\\server\\share\\", "f.txt", ".txt", "\\\\server\\share\\f.cpp"},
              {"/usr/x.y/z", "", "/usr/x.y/z", ".y/z", "/usr/x.cpp"},  // '/' separates nothing here
              {"", "", "", "", ".cpp"},
          });
}

TEST(FileName, SplitsByThePosixConvention) {
    // Under Posix only '/' separates, so "C:prog" and the backslashed names are single file names.
    // In "a.b\prog" the extension starts at its one dot, which gives ".b\prog" and "a.cpp".
    check(PathConvention::Posix, {
                                     {"/usr/x.y/z", "/usr/x.y/", "z", "", "/usr/x.y/z.cpp"},
                                     {"/usr/bin/alpha.exe", "/usr/bin/", "alpha.exe", ".exe", "/usr/bin/alpha.cpp"},
                                     {"/", "/", "", "", "/.cpp"},
                                     {"dir/", "dir/", "", "", "dir/.cpp"},
                                     {".profile", "", ".profile", ".profile", ".cpp"},
                                     {"dir/.profile", "dir/", ".profile", ".profile", "dir/.cpp"},
                                     {"C:prog", "", "C:prog", "", "C:prog.cpp"},  // no drives
                                     {"C:\\x\\a.exe", "", "C:\\x\\a.exe", ".exe", "C:\\x\\a.cpp"},
                                     {"a.b\\prog", "", "a.b\\prog", ".b\\prog", "a.cpp"},
                                     {"Std~", "", "Std~", "", "Std~.cpp"},
                                     {"", "", "", "", ".cpp"},
                                 });
}

TEST(FileName, ChangeFileExtCanDropTheExtension) {
    // An empty new extension strips the old one; when the only dot lies in a directory part, there
    // is nothing to strip.
    EXPECT_EQ(rtl::ChangeFileExt("/a/b.exe", ""), "/a/b");
    EXPECT_EQ(rtl::ChangeFileExt("/a.d/b", ""), "/a.d/b");
}

TEST(FileName, HostFileNameTurnsWindowsSeparatorsIntoSlashes) {
    {
        rtl::ConventionScope scope(PathConvention::Windows);
        // Each Windows backslash becomes '/' for the host.
        EXPECT_EQ(rtl::HostFileName(".\\sub\\tool.bat"), "./sub/tool.bat");
    }
    rtl::ConventionScope scope(PathConvention::Posix);
    EXPECT_EQ(rtl::HostFileName("a\\b"), "a\\b");  // a legal byte in a POSIX name
}

}  // namespace
