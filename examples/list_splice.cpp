// std::list: splice, merge, unique and reverse move nodes without copying elements.
#include <iostream>
#include <iterator>
#include <list>

namespace {

void show(const char* title, const std::list<int>& l) {
    std::cout << title << ':';
    for (int n : l) std::cout << ' ' << n;
    std::cout << '\n';
}

}  // namespace

int main() {
    std::list<int> a{1, 3, 5, 7};
    std::list<int> b{2, 4, 6, 8};
    show("a", a);
    show("b", b);

    // merge needs both lists sorted; it moves b's nodes into a in order and leaves b empty.
    a.merge(b);
    show("a.merge(b)", a);
    std::cout << "b is now " << (b.empty() ? "empty" : "not empty") << '\n';

    std::list<int> c{100, 200};
    // c's nodes go in before the third element of a (value 3), giving 1 2 100 200 3 4 ..., and c
    // is left empty.
    a.splice(std::next(a.begin(), 2), c);
    show("spliced", a);

    std::list<int> d{1, 1, 2, 2, 2, 3, 1, 1};
    // unique removes only adjacent duplicates, so the later run of 1s survives: 1 2 3 1.
    d.unique();
    show("unique", d);

    d.reverse();
    show("reversed", d);
    return 0;
}
