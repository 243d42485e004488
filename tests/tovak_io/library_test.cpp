// The library's exported variables, its start-up count and its finish.
#include "Tovak/Tovak.h"
#include "internal/library_state.h"

#include <gtest/gtest.h>

namespace {

// By the time tests run, the library has started exactly once in this program.
TEST(Library, StartsOnceWithItsConstants) {
    EXPECT_EQ(Tovak::detail::startup_count(), 1);
    EXPECT_EQ(Tovak::crlf, "\r\n");
    EXPECT_EQ(Tovak::dzero, 0.0);
}

// The finish empties the texts it releases; put back what later tests expect.
class LibraryFinish : public ::testing::Test {
protected:
    // tokenate("a b c") leaves tokens at 3 and "c" in tokenarray[3]. Together with tokenstr and
    // the cached directory, this gives finish something to empty.
    LibraryFinish() {
        Tovak::tokenate("a b c");
        Tovak::tokenstr = "line";
        Tovak::detail::program_directory = "/cache/";
    }
    ~LibraryFinish() override {
        Tovak::crlf = "\r\n";
        Tovak::dzero = 0.0;
        Tovak::detail::program_directory.clear();
    }
};

// A second lifetime lifts the count to 2. Ending it only lowers the count, because every value the
// fixture set survives.
TEST_F(LibraryFinish, RunsOnlyWhenTheLastStartUpGoes) {
    {
        Tovak::detail::LibraryLifetime another;
        EXPECT_EQ(Tovak::detail::startup_count(), 2);
    }
    EXPECT_EQ(Tovak::detail::startup_count(), 1);
    EXPECT_EQ(Tovak::crlf, "\r\n");
    EXPECT_EQ(Tovak::tokenstr, "line");
    EXPECT_EQ(Tovak::tokenarray[3], "c");
    EXPECT_EQ(Tovak::pgmdir(), "/cache/");
}

TEST_F(LibraryFinish, ReleasesTheTextsAndLeavesTokensAndDzero) {
    Tovak::dzero = 2.5;
    // Empties crlf, tokenstr, the cached directory and tokenarray slots 1 to size, but keeps the
    // token count and dzero.
    Tovak::detail::finish();
    EXPECT_EQ(Tovak::crlf, "");
    EXPECT_EQ(Tovak::tokenstr, "");
    EXPECT_EQ(Tovak::detail::program_directory, "");
    for (std::int32_t i = 1; i <= Tovak::TokenArray::size; ++i) EXPECT_EQ(Tovak::tokenarray[i], "") << i;
    EXPECT_EQ(Tovak::tokens, 3);
    EXPECT_EQ(Tovak::dzero, 2.5);
}

}  // namespace
