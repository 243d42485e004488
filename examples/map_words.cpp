// std::map counts words; the map keeps them in key order.
#include <iostream>
#include <map>
#include <sstream>
#include <string>

int main() {
    const std::string text = "the cat sat on the mat and the dog sat on the log and the cat saw the dog";
    std::map<std::string, int> counts;
    std::istringstream words(text);
    // operator[] inserts a count of zero for a new word before it is incremented.
    for (std::string word; words >> word;) ++counts[word];

    for (const auto& [word, count] : counts) std::cout << word << '\t' << count << '\n';

    const auto found = counts.find("dog");
    if (found != counts.end()) std::cout << "dog occurs " << found->second << " times\n";
    std::cout << "words from 'd' to 'o': ";
    // lower_bound("d") is the first key not below "d" and upper_bound("o") is the first key above
    // "o", which is "on", so the loop prints dog, log and mat.
    for (auto it = counts.lower_bound("d"); it != counts.upper_bound("o"); ++it) std::cout << it->first << ' ';
    std::cout << '\n';
    return 0;
}
