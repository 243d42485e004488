// Test seam of the library's clock: delayed and mswait read their ticks here.
#pragma once
#include <cstdint>
#include <functional>

namespace Tovak::detail {

// An empty function restores GetTickCount.
void SetTickSource(std::function<std::uint32_t()> source);

}  // namespace Tovak::detail
