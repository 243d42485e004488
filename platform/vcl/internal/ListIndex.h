// The one error of the controls' lists (a combo box's or list box's items, a memo's lines) for an
// index outside 0 .. Count() - 1.
#pragma once
#include "rtl/Exception.h"

#include <cstdint>
#include <string>

namespace vcl {

[[noreturn]] inline void RaiseListIndexError(std::int32_t index) {
    throw rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace vcl
