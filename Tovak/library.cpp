// The library's exported variables, its shared state, and its start-up and finish.
#include "Tovak/Tovak.h"
#include "internal/library_state.h"

namespace Tovak {

TokenArray tokenarray;
std::int32_t tokens = 0;
std::string tokenstr;
std::string crlf = "\r\n";
double dzero = 0.0;

namespace detail {

std::string program_directory;

namespace {
int startups = 0;
}

LibraryLifetime::LibraryLifetime() { ++startups; }

LibraryLifetime::~LibraryLifetime() {
    if (--startups == 0) finish();
}

void finish() {
    std::string().swap(program_directory);
    std::string().swap(tokenstr);
    tokenarray.clear();
    std::string().swap(crlf);
}

int startup_count() { return startups; }

namespace {
// Defined after the variables it releases, so it is destroyed before them.
LibraryLifetime library_lifetime;
}  // namespace

}  // namespace detail

}  // namespace Tovak
