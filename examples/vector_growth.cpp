// std::vector: size against capacity while it grows, reserve, insert, erase and shrink_to_fit.
#include <iostream>
#include <vector>

int main() {
    std::vector<int> v;
    // The last capacity seen is remembered, so only pushes that reallocate are printed.
    std::size_t last_capacity = v.capacity();
    std::cout << "capacity changes while pushing 100 elements:\n";
    for (int i = 0; i < 100; ++i) {
        v.push_back(i);
        // The growth factor is left to the library, so the printed sizes differ between
        // implementations.
        if (v.capacity() != last_capacity) {
            std::cout << "  size " << v.size() << " -> capacity " << v.capacity() << '\n';
            last_capacity = v.capacity();
        }
    }
    // Keeps elements 0 to 9; erase does not reallocate, so capacity stays at its grown value.
    v.erase(v.begin() + 10, v.end());
    std::cout << "after erase: size " << v.size() << ", capacity " << v.capacity() << '\n';
    // shrink_to_fit is only a request, so only the size is printed afterwards.
    v.shrink_to_fit();
    std::cout << "after shrink_to_fit: size " << v.size() << '\n';
    // Inserts three -1 values before index 5: 0 1 2 3 4 -1 -1 -1 5 6 7 8 9.
    v.insert(v.begin() + 5, 3, -1);
    std::cout << "after insert:";
    for (int n : v) std::cout << ' ' << n;
    std::cout << '\n';

    std::vector<int> r;
    // reserve raises capacity but not size, so r is still empty.
    r.reserve(50);
    std::cout << "reserve(50): size " << r.size() << ", capacity at least 50: " << (r.capacity() >= 50 ? "yes" : "no")
              << '\n';
    return 0;
}
