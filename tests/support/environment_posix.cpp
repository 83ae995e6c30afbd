/*
 * Changes this process's own environment, replacing a value that is already set, and leaves paths
 * as they are.
 */
#include <cstdlib>

#include "support/child_process.hpp"

namespace kx::test {

void set_environment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

std::string native_path(const std::string& path) { return path; }

}  // namespace kx::test
