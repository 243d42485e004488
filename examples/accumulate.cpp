// std::accumulate folds a range with + or with any binary operation.
#include <functional>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

int main() {
    const std::vector<int> series{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::cout << "series:";
    for (int n : series) std::cout << ' ' << n;
    std::cout << '\n';

    // The seed 0 is an int, so the whole fold runs in int and yields 55.
    std::cout << "sum     = " << std::accumulate(series.begin(), series.end(), 0) << '\n';
    // The 1LL seed and multiplies<long long> make the product of 1..10, which is 3628800, be
    // computed in long long rather than in int.
    std::cout << "product = " << std::accumulate(series.begin(), series.end(), 1LL, std::multiplies<long long>())
              << '\n';

    const std::vector<std::string> words{"standard", "template", "library"};
    // Seeding with the first word and starting at the second avoids a leading dash: "standard",
    // then "standard-template", then "standard-template-library"; front() needs words to be
    // non-empty.
    const std::string joined = std::accumulate(std::next(words.begin()), words.end(), words.front(),
                                               [](const std::string& a, const std::string& b) { return a + '-' + b; });
    std::cout << "joined  = " << joined << '\n';
    return 0;
}
