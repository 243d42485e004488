// std::string: find, rfind, substr, replace and std::search.
#include <algorithm>
#include <iostream>
#include <string>

int main() {
    std::string s = "a rose is a rose is a rose";
    std::cout << "text:        " << s << '\n';
    // find gives the index of the first match (2), and rfind gives the index of the last (22).
    std::cout << "find rose:   " << s.find("rose") << '\n';
    std::cout << "rfind rose:  " << s.rfind("rose") << '\n';
    std::cout << "find tulip:  " << (s.find("tulip") == std::string::npos ? "npos" : "found") << '\n';
    std::cout << "substr(2,4): " << s.substr(2, 4) << '\n';

    // The next search starts at at + 5, past the word just written and the character after it.
    // Since "lily" has the same length as "rose", no later position shifts.
    for (auto at = s.find("rose"); at != std::string::npos; at = s.find("rose", at + 5)) s.replace(at, 4, "lily");
    std::cout << "replaced:    " << s << '\n';

    const std::string needle = "is a";
    // If there is no match, std::search returns s.end(), which would print s.size(); here it
    // prints 7.
    const auto it = std::search(s.begin(), s.end(), needle.begin(), needle.end());
    std::cout << "search 'is a' at " << (it - s.begin()) << '\n';
    return 0;
}
