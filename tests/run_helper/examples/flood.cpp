// Prints 80-byte lines without end; with "ignore-pipe" it goes on when its reader has gone.
#include <csignal>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "ignore-pipe") std::signal(SIGPIPE, SIG_IGN);
    const std::string line = std::string(79, 'y') + "\n";
    for (;;) std::cout << line;
}
