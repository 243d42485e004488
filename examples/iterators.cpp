// Iterator adaptors: reverse, insert and stream iterators.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <list>
#include <sstream>
#include <vector>

int main() {
    std::vector<int> v{1, 2, 3, 4, 5};

    std::cout << "reversed:";
    for (auto it = v.rbegin(); it != v.rend(); ++it) std::cout << ' ' << *it;
    std::cout << '\n';

    std::list<int> front;
    // front_inserter calls push_front for each element, so the list comes out reversed: 5 4 3 2 1.
    std::copy(v.begin(), v.end(), std::front_inserter(front));
    std::cout << "front_inserter:";
    // ostream_iterator writes a space after every value, so the line ends with a trailing space.
    std::copy(front.begin(), front.end(), std::ostream_iterator<int>(std::cout, " "));
    std::cout << '\n';

    std::vector<int> middle{0, 0};
    // inserter inserts before the given position and then moves past each new element, so the
    // order is kept: 0 1 2 3 4 5 0.
    std::copy(v.begin(), v.end(), std::inserter(middle, std::next(middle.begin())));
    std::cout << "inserter:";
    std::copy(middle.begin(), middle.end(), std::ostream_iterator<int>(std::cout, " "));
    std::cout << '\n';

    std::istringstream in("10 20 30 40");
    // The default-constructed istream_iterator marks end of stream; reading stops when extraction
    // fails at the end of the string, giving four numbers.
    std::vector<int> read{std::istream_iterator<int>(in), std::istream_iterator<int>()};
    std::cout << "read " << read.size() << " numbers, distance begin..end = " << std::distance(read.begin(), read.end())
              << '\n';
    return 0;
}
