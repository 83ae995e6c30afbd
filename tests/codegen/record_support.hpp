// Building, comparing and printing device records and texts in the code
// generator tests.
#ifndef KX_TESTS_CODEGEN_RECORD_SUPPORT_HPP
#define KX_TESTS_CODEGEN_RECORD_SUPPORT_HPP

#include <string>
#include <string_view>

#include "support/device_records.hpp"
#include "support/parameter_items.hpp"

namespace kx::codegen::test {

using kx::test::device_points_item;
using kx::test::edev;

// ASCII test text as UTF-16.
inline std::u16string u16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

inline std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace kx::codegen::test

#endif  // KX_TESTS_CODEGEN_RECORD_SUPPORT_HPP
