// sort, stable_sort, partial_sort and nth_element on the same data.
#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Prints the title and a colon, then each element after one space, all on one line.
void show(const char* title, const std::vector<int>& v) {
    std::cout << title << ':';
    for (int n : v) std::cout << ' ' << n;
    std::cout << '\n';
}

}  // namespace

int main() {
    const std::vector<int> data{42, 7, 19, 3, 88, 7, 61, 25, 3, 50};
    show("data        ", data);

    // Each algorithm starts from a fresh copy of data, so every result is shown against the same
    // unsorted input.
    std::vector<int> v = data;
    std::sort(v.begin(), v.end());
    show("sort        ", v);

    v = data;
    // std::greater<> orders the values largest first: 88 61 50 42 25 19 7 7 3 3.
    std::sort(v.begin(), v.end(), std::greater<>());
    show("sort desc   ", v);

    v = data;
    // Only the first three positions come out sorted (3 3 7); the rest are left in unspecified
    // order, so only that prefix is shown.
    std::partial_sort(v.begin(), v.begin() + 3, v.end());
    show("partial 3   ", std::vector<int>(v.begin(), v.begin() + 3));

    v = data;
    // After this call v[4] holds what a full sort would put there, 19; no smaller element follows
    // it and no larger one comes before it.
    std::nth_element(v.begin(), v.begin() + 4, v.end());
    std::cout << "5th smallest: " << v[4] << '\n';

    std::vector<std::pair<std::string, int>> people{{"ann", 31}, {"bob", 25}, {"cid", 31}, {"dee", 25}, {"eve", 40}};
    // Equal ages keep their input order: bob and dee (25), then ann and cid (31), then eve (40).
    std::stable_sort(people.begin(), people.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::cout << "stable by age:";
    for (const auto& [name, age] : people) std::cout << ' ' << name << '(' << age << ')';
    std::cout << '\n';
    return 0;
}
