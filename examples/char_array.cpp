// Writing a whole char array includes its terminating zero; strlen stops before it.
#include <cstring>
#include <iostream>

int main() {
    const char greeting[] = "hello, world";
    std::cout << "sizeof " << sizeof greeting << ", strlen " << std::strlen(greeting) << '\n';
    std::cout << "write(sizeof):  [";
    std::cout.write(greeting, sizeof greeting);
    std::cout << "]\n";
    std::cout << "write(strlen):  [";
    std::cout.write(greeting, static_cast<std::streamsize>(std::strlen(greeting)));
    std::cout << "]\n";

    char table[3][6] = {"one", "two", "three"};
    std::cout << "rows padded with zeros: [";
    std::cout.write(&table[0][0], sizeof table);
    std::cout << "]\n";
    return 0;
}
