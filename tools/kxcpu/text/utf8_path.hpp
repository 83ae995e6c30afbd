// File system paths to and from the UTF-8 text kxcpu works in (a narrow
// string names a path in the code page on Windows, not in UTF-8).
#ifndef KXCPU_CLI_UTF8_PATH_HPP
#define KXCPU_CLI_UTF8_PATH_HPP

#include <filesystem>
#include <string>
#include <string_view>

#include "exit_status.hpp"

namespace kxcli {

// Throws SetupError for text the system cannot take as a path (on Windows,
// text that is not UTF-8).
inline std::filesystem::path path_from_utf8(std::string_view text) {
    try {
        return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
    } catch (const std::filesystem::filesystem_error&) {
        throw SetupError("the path " + std::string(text) + " cannot be used: it is not valid UTF-8");
    }
}

// Throws SetupError for a path that has no UTF-8 form (on Windows, one
// with a lone surrogate).
inline std::string utf8_from_path(const std::filesystem::path& path) {
    try {
        const std::u8string text = path.u8string();
        return std::string(reinterpret_cast<const char*>(text.data()), text.size());
    } catch (const std::filesystem::filesystem_error&) {
        throw SetupError("a path cannot be used: it holds a character that has no UTF-8 form");
    }
}

// Whether something exists at the path; false when that cannot be told.
inline bool path_exists(std::string_view text) {
    std::error_code error;
    return std::filesystem::exists(path_from_utf8(text), error);
}

}  // namespace kxcli

#endif  // KXCPU_CLI_UTF8_PATH_HPP
