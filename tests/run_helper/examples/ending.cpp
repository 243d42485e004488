// Prints two lines through std::cout, as a learner's example does, then ends as its argument says:
// "exit N", "abort", "null" (a write through a null pointer), "divide" (by zero), "raise N" (the
// signal sent to itself). Built with ENDING_HOW and ENDING_NUMBER defined, it ends that way
// without arguments, as a program picked in the browser runs.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#ifndef ENDING_HOW
#define ENDING_HOW exit
#endif
#ifndef ENDING_NUMBER
#define ENDING_NUMBER 0
#endif
#define ENDING_TEXT(x) ENDING_QUOTE(x)
#define ENDING_QUOTE(x) #x

int main(int argc, char** argv) {
    std::cout << "line one\n";
    std::cout << "line two\n";
    const std::string how = argc > 1 ? argv[1] : ENDING_TEXT(ENDING_HOW);
    const int number = argc > 2 ? std::atoi(argv[2]) : argc > 1 ? 0 : ENDING_NUMBER;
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
