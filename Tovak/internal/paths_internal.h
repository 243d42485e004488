// The program search's candidate names, in the order x_in_path tries them.
#pragma once
#include <string>
#include <vector>

namespace Tovak::detail {

// Every directory of pathlist() in its order, each with every extension to try in its order.
std::vector<std::string> program_candidates(const std::string& name);

}  // namespace Tovak::detail
