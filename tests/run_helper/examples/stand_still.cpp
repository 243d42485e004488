// Writes its process id into the file its argument names, then waits (at most 60 s) for a signal;
// with "ignore-term" after the name, SIGTERM does not end it.
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[2]) == "ignore-term") std::signal(SIGTERM, SIG_IGN);
    if (argc > 1) {
        const std::string name = argv[1];
        std::ofstream(name + ".new") << ::getpid() << "\n";
        std::rename((name + ".new").c_str(), name.c_str());
    }
    for (int i = 0; i < 600; ++i) ::usleep(100000);
}
