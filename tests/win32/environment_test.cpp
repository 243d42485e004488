/*
 * Tests the win32 layer's environment, module-name and current-directory calls against their size
 * rules. When the buffer is too small, the calls report the size needed including the terminator.
 * When there is room, they copy and report the length without it. Variables and the working
 * directory are set up through scope objects from test_support.
 */
#include "win32/windows.h"

#include "rtl/Convention.h"
#include "test_support/child_process.h"
#include "test_support/current_dir_scope.h"
#include "test_support/env_scope.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace win32;
using test_support::CurrentDirScope;
using test_support::EnvScope;
using test_support::TempDir;

// The three variables cover set, set but empty, and unset (nullopt), and the call must tell all
// three apart.
TEST(GetEnvironmentVariableA, FollowsTheSizeRules) {
    EnvScope set("TAMAREL_TEST_VAR", "abc");
    EnvScope empty("TAMAREL_TEST_EMPTY", "");
    EnvScope unset("TAMAREL_TEST_UNSET", std::nullopt);
    struct Case {
        const char* name;
        DWORD size;
        DWORD result;
        const char* buffer;  // what the buffer holds afterwards
    };
    const std::vector<Case> cases = {
        {"TAMAREL_TEST_VAR", 0, 4, "untouched"},  // size needed, terminator included
        {"TAMAREL_TEST_VAR", 3, 4, "untouched"},
        {"TAMAREL_TEST_VAR", 4, 3, "abc"},  // copied: the length without terminator
        {"TAMAREL_TEST_VAR", 100, 3, "abc"},
        {"TAMAREL_TEST_EMPTY", 0, 1, "untouched"},  // set but empty: not the same as unset
        {"TAMAREL_TEST_EMPTY", 1, 0, ""},
        {"TAMAREL_TEST_UNSET", 0, 0, "untouched"},
        {"TAMAREL_TEST_UNSET", 100, 0, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(c.size));
        // The buffer is refilled before each case, so the check sees whether the call wrote to it
        // at all.
        char buffer[100];
        std::strcpy(buffer, "untouched");
        EXPECT_EQ(GetEnvironmentVariableA(c.name, buffer, c.size), c.result);
        EXPECT_STREQ(buffer, c.buffer);
    }
    // A null buffer counts as no room: the answer is the needed size 4, even though the size given
    // is 10.
    EXPECT_EQ(GetEnvironmentVariableA("TAMAREL_TEST_VAR", nullptr, 10), 4u);
    EXPECT_EQ(GetEnvironmentVariableA(nullptr, nullptr, 0), 0u);
}

TEST(GetEnvironmentVariableA, ANameHoldingAnEqualsSignOrEmptyNamesNoVariable) {
    EnvScope set("TAMAREL_TEST_EQV", "a=b=c");
    // A lookup that split the name at an equals sign could match the variable's name plus part of
    // its value. Each of these names must give 0 and leave the buffer alone.
    for (const char* name : {"TAMAREL_TEST_EQV=a", "TAMAREL_TEST_EQV=a=b", "=", ""}) {
        char buffer[100] = "untouched";
        EXPECT_EQ(GetEnvironmentVariableA(name, buffer, sizeof buffer), 0u) << name;
        EXPECT_STREQ(buffer, "untouched");
    }
}

// The reported path must equal the test executable's own path, whose file name is test_win32.
TEST(GetModuleFileNameA, NamesTheRunningProgram) {
    const std::string self = test_support::self_program().string();
    std::vector<char> buffer(MAX_PATH);
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), MAX_PATH);
    EXPECT_EQ(n, self.size());
    EXPECT_EQ(std::string(buffer.data()), self);
    EXPECT_EQ(std::filesystem::path(buffer.data()).filename(), "test_win32");

    // Too small: cut, terminated, and the buffer's size comes back.
    char small[6];
    // With 6 bytes of room, 5 characters and a terminator are copied, and the result is the buffer
    // size 6, not the full length.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), self.substr(0, 5));
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 0), 0u);
    // The address of a local is not the running program's module, so the call yields 0.
    int other_module = 0;
    EXPECT_EQ(GetModuleFileNameA(&other_module, buffer.data(), MAX_PATH), 0u);
}

TEST(CurrentDirectoryA, ReadsAndChangesItWithTheSizeRules) {
    TempDir temp;
    CurrentDirScope restore;
    std::filesystem::create_directories(temp / "sub/deeper");
    ASSERT_EQ(SetCurrentDirectoryA(temp.str().c_str()), TRUE);
    const std::string& dir = temp.str();
    std::vector<char> buffer(dir.size() + 10, 'x');
    // With no buffer, or with one byte too few, the answer is the length plus one. The short
    // buffer is left untouched, which its first byte still being 'x' shows.
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), dir.size() + 1);
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(dir.size()), buffer.data()), dir.size() + 1);
    EXPECT_EQ(buffer[0], 'x');  // left alone
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(dir.size() + 1), buffer.data()), dir.size());
    EXPECT_EQ(std::string(buffer.data()), dir);

    // Relative names resolve against the temporary directory, which holds only sub.
    EXPECT_EQ(SetCurrentDirectoryA("missing"), FALSE);
    EXPECT_EQ(SetCurrentDirectoryA(nullptr), FALSE);
    EXPECT_EQ(SetCurrentDirectoryA("sub"), TRUE);
    {
        // Under the Windows path convention a backslash and a leading dot are accepted, so from
        // sub this reaches sub/deeper.
        rtl::ConventionScope windows(rtl::PathConvention::Windows);
        EXPECT_EQ(SetCurrentDirectoryA(".\\deeper"), TRUE);
    }
    EXPECT_EQ(std::filesystem::current_path(), temp / "sub/deeper");
}

}  // namespace
