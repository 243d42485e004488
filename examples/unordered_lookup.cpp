// std::unordered_map: hashing, buckets and lookups; order of iteration is unspecified, so sort to print.
#include <algorithm>
#include <iostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

int main() {
    std::unordered_map<std::string, int> atomic{{"hydrogen", 1}, {"helium", 2}, {"carbon", 6},
                                                {"nitrogen", 7}, {"oxygen", 8}, {"iron", 26}};
    // emplace inserts only when the key is absent; "gold" is new, so the size becomes 7.
    atomic.emplace("gold", 79);
    // operator[] would insert a default value for a missing key; "carbon" exists, so this only
    // overwrites it with the same 6.
    atomic["carbon"] = 6;

    // The map is copied out because its iteration order is unspecified. Sorting by the distinct
    // atomic numbers makes the printed order fixed.
    std::vector<std::pair<std::string, int>> sorted(atomic.begin(), atomic.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [name, number] : sorted) std::cout << number << '\t' << name << '\n';

    // With unique keys, count is 0 or 1, so it works as a membership test.
    std::cout << "size " << atomic.size() << ", contains iron: " << (atomic.count("iron") ? "yes" : "no")
              << ", contains lead: " << (atomic.count("lead") ? "yes" : "no") << '\n';
    // Insertion rehashes as needed to keep size divided by bucket count at or below the maximum,
    // so this prints "yes".
    std::cout << "load factor at most max: " << (atomic.load_factor() <= atomic.max_load_factor() ? "yes" : "no")
              << '\n';
    return 0;
}
