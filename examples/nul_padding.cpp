// Stream fill characters pad fields; a fill of '\0' writes zero bytes into the output.
#include <iomanip>
#include <iostream>

int main() {
    std::cout << "width 8, fill '*':  [" << std::setfill('*') << std::setw(8) << 42 << "]\n";
    std::cout << "width 8, fill '\\0': [" << std::setfill('\0') << std::setw(8) << 42 << "]\n";
    std::cout << std::setfill(' ');
    std::cout << "left, fill '.':     [" << std::left << std::setfill('.') << std::setw(8) << 42 << "]\n";
    return 0;
}
