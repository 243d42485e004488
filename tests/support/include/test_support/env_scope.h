// An environment variable restored (or removed again) at the end of the scope.
#pragma once
#include <optional>
#include <string>

namespace test_support {

class EnvScope {
public:
    // Remembers the variable as it is now and leaves it alone.
    explicit EnvScope(std::string name);
    // Remembers it, then sets it to `value`, or unsets it when `value` is empty (nullopt).
    EnvScope(std::string name, const std::optional<std::string>& value);
    // Puts back the remembered value, or unsets the variable when it had none.
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    void set(const std::string& value) const;
    void unset() const;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace test_support
