// A string value as .reg text writes it: in quotes, with backslashes and
// quotes escaped.
#ifndef KX_TESTS_SUPPORT_REG_STRING_HPP
#define KX_TESTS_SUPPORT_REG_STRING_HPP

#include <string>
#include <string_view>

namespace kx::test {

inline std::string reg_string(std::string_view value) {
    std::string text = "\"";
    for (const char c : value) {
        if (c == '\\' || c == '"') text += '\\';
        text += c;
    }
    return text + '"';
}

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_REG_STRING_HPP
