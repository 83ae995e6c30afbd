#include <algorithm>
#include <cstdlib>

#include "support/child_process.hpp"

namespace kx::test {

void set_environment(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable, as Windows has no empty ones.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

std::string native_path(const std::string& path) {
    std::string out = path.starts_with('/') ? "Z:" + path : path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

}  // namespace kx::test
