// A deque grows at both ends; rotate moves its elements round.
#include <algorithm>
#include <deque>
#include <iostream>

namespace {

void show(const char* title, const std::deque<int>& d) {
    std::cout << title << ':';
    for (int n : d) std::cout << ' ' << n;
    std::cout << "   (size " << d.size() << ")\n";
}

}  // namespace

int main() {
    std::deque<int> d;
    // Each pass adds one element at each end, giving -4 -3 -2 -1 10 20 30 40.
    for (int i = 1; i <= 4; ++i) {
        d.push_back(i * 10);
        d.push_front(-i);
    }
    show("pushed      ", d);

    // Taking one element off each end leaves -3 -2 -1 10 20 30.
    d.pop_front();
    d.pop_back();
    show("popped      ", d);

    // The element at position 2 becomes the first: -1 10 20 30 -3 -2, so d[3] is 30.
    std::rotate(d.begin(), d.begin() + 2, d.end());
    show("rotated by 2", d);

    std::cout << "front " << d.front() << ", back " << d.back() << ", d[3] " << d[3] << '\n';
    return 0;
}
