/*
 * Keeps an environment variable's value, or its absence, at construction and puts it back at
 * destruction.
 */
#include "test_support/env_scope.h"

#include <cstdlib>

namespace test_support {

EnvScope::EnvScope(std::string name) : name_(std::move(name)) {
    // A variable that is absent leaves saved_ empty, so the destructor unsets it.
    if (const char* value = std::getenv(name_.c_str())) saved_ = value;
}

EnvScope::EnvScope(std::string name, const std::optional<std::string>& value) : EnvScope(std::move(name)) {
    if (value)
        set(*value);
    else
        unset();
}

EnvScope::~EnvScope() {
    if (saved_)
        set(*saved_);
    else
        unset();
}

// The overwrite flag 1 replaces any existing value.
void EnvScope::set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }

void EnvScope::unset() const { ::unsetenv(name_.c_str()); }

}  // namespace test_support
