#include "environment.hpp"

#include <windows.h>

namespace kx::platform::environment {
namespace {

// A lone surrogate becomes U+FFFD.
std::string utf8_from_wide(std::wstring_view units) {
    if (units.empty()) return {};
    const int size = static_cast<int>(units.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units.data(), size, text.data(), bytes, nullptr, nullptr);
    return text;
}

}  // namespace

std::optional<std::string> variable(const char* name) {
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));  // our names are ASCII
    std::wstring value(64, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return std::nullopt;
        if (length < value.size()) {
            value.resize(length);
            return utf8_from_wide(value);
        }
        value.resize(length);  // the size needed, its NUL counted
    }
}

}  // namespace kx::platform::environment
