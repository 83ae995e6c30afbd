#include "environment.hpp"

#include <cstdlib>

namespace kx::platform::environment {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return value;
}

}  // namespace kx::platform::environment
