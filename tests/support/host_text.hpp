// Host strings in tests: made from UTF-16 text (units after a NUL included)
// and read back unit for unit.
#ifndef KX_TESTS_SUPPORT_HOST_TEXT_HPP
#define KX_TESTS_SUPPORT_HOST_TEXT_HPP

#include <string>
#include <string_view>

#include "kxplatform.hpp"

namespace kx::test {

inline WString host_string(std::u16string_view text) { return WString::from_utf16(text); }

inline std::u16string units_of(kx_wstr s) { return {kx_wstr_units(s), kx_wstr_length(s)}; }

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_HOST_TEXT_HPP
