// transform, copy_if, remove_if + erase, replace and count_if.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main() {
    std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    std::vector<int> squares;
    // back_inserter appends to the empty vector, so squares needs no presizing.
    std::transform(v.begin(), v.end(), std::back_inserter(squares), [](int n) { return n * n; });
    std::cout << "squares:";
    for (int n : squares) std::cout << ' ' << n;
    std::cout << '\n';

    std::vector<int> odd;
    std::copy_if(v.begin(), v.end(), std::back_inserter(odd), [](int n) { return n % 2 != 0; });
    std::cout << "odd:";
    for (int n : odd) std::cout << ' ' << n;
    std::cout << '\n';

    // remove_if only moves the kept elements forward and returns the new logical end; erase then
    // drops the leftover tail, leaving 1 2 4 5 7 8 10.
    v.erase(std::remove_if(v.begin(), v.end(), [](int n) { return n % 3 == 0; }), v.end());
    std::cout << "without multiples of 3:";
    for (int n : v) std::cout << ' ' << n;
    std::cout << '\n';

    std::string text = "the quick brown fox";
    std::replace(text.begin(), text.end(), ' ', '_');
    // The lambda takes unsigned char because passing a negative char value to toupper is
    // undefined; transform may write back into its own input range.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::cout << "shouted: " << text << '\n';
    // Counting runs after the uppercasing, so only capital vowels are checked: THE_QUICK_BROWN_FOX
    // has E, U, I, O, O, giving 5.
    std::cout << "vowels:  " << std::count_if(text.begin(), text.end(), [](char c) {
        return std::string("AEIOU").find(c) != std::string::npos;
    }) << '\n';
    return 0;
}
