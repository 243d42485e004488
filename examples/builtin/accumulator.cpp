// The browser's built-in example as a program: adds up 1 to 10 and prints the series and the sum.
// The selector's first two positions always show the built-in example, so it is bundled under two
// names that sort first, and no other example is hidden behind those positions.
#include <iostream>
#include <numeric>
#include <vector>

int main() {
    const std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const int sum = std::accumulate(values.begin(), values.end(), 0);

    std::cout << " ========== Accumulator Example =========\n";
    std::cout << "For the series: \n";
    for (const int v : values) std::cout << v << ' ';
    std::cout << '\n';
    std::cout << " where N = 10.\n";
    std::cout << "The sum = (N*N + N)/2 = " << sum << '\n';
}
