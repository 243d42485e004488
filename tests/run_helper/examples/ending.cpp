// Prints two lines through std::cout, as a learner's example does, then ends as its argument says:
// "exit N", "abort", "null" (a write through a null pointer), "divide" (by zero), "raise N" (the
// signal sent to itself).
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::cout << "line one\n";
    std::cout << "line two\n";
    const std::string how = argc > 1 ? argv[1] : "exit";
    const int number = argc > 2 ? std::atoi(argv[2]) : 0;
    if (how == "abort") std::abort();
    if (how == "null") {
        int* volatile target = nullptr;
        *target = 1;
    }
    if (how == "divide") {
        volatile int zero = 0;
        volatile int quotient = number / zero;
        (void)quotient;
    }
    if (how == "raise") std::raise(number);
    return number;
}
