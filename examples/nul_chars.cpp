// A char is a number too: streaming char(0) writes a zero byte, not the digit 0.
#include <iostream>
#include <string>

int main() {
    const char zero = '\0';
    std::cout << "streamed as char: [" << zero << "]\n";
    std::cout << "streamed as int:  [" << static_cast<int>(zero) << "]\n";

    std::string with_nul("abc");
    with_nul.push_back('\0');
    with_nul += "def";
    std::cout << "string size " << with_nul.size() << ": [" << with_nul << "]\n";
    std::cout << "c_str() stops at the zero: [" << with_nul.c_str() << "]\n";
    return 0;
}
