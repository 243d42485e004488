// Container adaptors: stack, queue and priority_queue.
#include <functional>
#include <iostream>
#include <queue>
#include <stack>
#include <string>
#include <vector>

int main() {
    std::stack<std::string> stack;
    std::queue<std::string> queue;
    for (const char* word : {"first", "second", "third"}) {
        stack.push(word);
        queue.push(word);
    }
    std::cout << "stack pops:";
    // The loop tests empty before each top and pops only after printing, so top is never called on
    // an empty stack; last in, first out gives third second first.
    for (; !stack.empty(); stack.pop()) std::cout << ' ' << stack.top();
    std::cout << "\nqueue pops:";
    // First in, first out gives first second third.
    for (; !queue.empty(); queue.pop()) std::cout << ' ' << queue.front();
    std::cout << '\n';

    std::priority_queue<int> largest;
    // std::greater reverses the comparison, so top returns the smallest element instead of the
    // largest.
    std::priority_queue<int, std::vector<int>, std::greater<int>> smallest;
    for (int n : {5, 1, 9, 3, 7}) {
        largest.push(n);
        smallest.push(n);
    }
    std::cout << "max-heap pops:";
    // Pops 9 7 5 3 1; the min-heap below pops 1 3 5 7 9.
    for (; !largest.empty(); largest.pop()) std::cout << ' ' << largest.top();
    std::cout << "\nmin-heap pops:";
    for (; !smallest.empty(); smallest.pop()) std::cout << ' ' << smallest.top();
    std::cout << '\n';
    return 0;
}
