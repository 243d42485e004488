// <numeric>: iota, partial_sum, adjacent_difference, inner_product, gcd and lcm.
#include <iostream>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

void show(const char* title, const std::vector<long>& v) {
    std::cout << title << ':';
    for (long n : v) std::cout << ' ' << n;
    std::cout << '\n';
}

}  // namespace

int main() {
    std::vector<long> v(10);
    // Fills v with 1, 2, ..., 10; the 1L seed matches the long element type.
    std::iota(v.begin(), v.end(), 1L);
    show("iota               ", v);

    std::vector<long> sums(v.size());
    // Each sums[i] is v[0] + ... + v[i]: 1 3 6 10 ... 55.
    std::partial_sum(v.begin(), v.end(), sums.begin());
    show("partial_sum        ", sums);

    std::vector<long> diffs(v.size());
    // The first output copies sums[0] and each later one is sums[i] - sums[i-1], so this undoes
    // partial_sum and gives 1..10 again.
    std::adjacent_difference(sums.begin(), sums.end(), diffs.begin());
    show("adjacent_difference", diffs);

    // Sum of the squares of 1..10, which is 385; the 0L seed keeps the sum in long.
    std::cout << "inner_product v.v  : " << std::inner_product(v.begin(), v.end(), v.begin(), 0L) << '\n';
    // Both results are 12.
    std::cout << "gcd(84, 36) = " << std::gcd(84, 36) << ", lcm(4, 6) = " << std::lcm(4, 6) << '\n';
    return 0;
}
