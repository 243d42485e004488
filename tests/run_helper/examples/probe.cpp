// Tells what it got from the run helper: its own LD_PRELOAD, whether the flushing library is loaded
// in it, and the LD_PRELOAD a program it starts gets.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#ifdef PROBE_EXPORTS_ASAN_ENTRY
// What a program with a sanitizer's run-time linked in statically exports.
extern "C" __attribute__((visibility("default"))) void __asan_init() {}
#endif

int main() {
    const char* preload = std::getenv("LD_PRELOAD");
    std::ifstream maps("/proc/self/maps");
    const std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    std::cout << "preload=" << (preload != nullptr ? preload : "unset") << "\n"
              << "loaded=" << (all.find("libtamarel-flush.so") != std::string::npos ? "yes" : "no") << "\n"
              << std::flush;
    return std::system("printf 'child=%s\\n' \"${LD_PRELOAD-unset}\"") == 0 ? 0 : 1;
}
