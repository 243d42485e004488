// Prints a line, then waits (at most 20 s) for a file named "go" to appear before it prints another
// and ends: its first line can only be seen before its end if it was flushed while it waited.
#include <unistd.h>

#include <iostream>

int main() {
    std::cout << "first\n";
    for (int i = 0; i < 200 && ::access("go", F_OK) != 0; ++i) ::usleep(100000);
    std::cout << "second\n";
}
