// Sorted ranges: set_union, set_intersection, set_difference; std::set keeps keys unique.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <set>
#include <vector>

namespace {

// Prints the title, then each element after a single space; any range whose elements convert to
// int will do, so both the sets and the vector go through it.
template <typename Range>
void show(const char* title, const Range& r) {
    std::cout << title << ":";
    for (int n : r) std::cout << ' ' << n;
    std::cout << '\n';
}

}  // namespace

int main() {
    const std::set<int> a{1, 2, 3, 5, 8, 13};
    const std::set<int> b{2, 3, 5, 7, 11, 13};
    show("a           ", a);
    show("b           ", b);

    std::vector<int> out;
    // The set algorithms need both inputs sorted by the same order, which std::set iteration
    // gives. Keys in both appear once, so this yields 1 2 3 5 7 8 11 13.
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    show("union       ", out);

    // back_inserter only appends, so without clearing, each result would follow the one before.
    out.clear();
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    show("intersection", out);

    out.clear();
    // Keeps the elements of a that are not in b: 1 8.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    show("a minus b   ", out);

    // Repeated keys collapse, so s holds 1 3 5.
    std::set<int> s{5, 1, 5, 3, 1};
    // 3 is already present, so inserted is false and where points at the existing 3, printing
    // "found 3".
    const auto [where, inserted] = s.insert(3);
    show("unique keys ", s);
    std::cout << "insert(3) " << (inserted ? "added" : "found") << ' ' << *where << '\n';
    return 0;
}
