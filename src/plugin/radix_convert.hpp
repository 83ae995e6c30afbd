// Digit strings to numbers, with the rules of the host platform's
// wide-string-to-long conversion (32-bit long).
#ifndef KX_PLUGIN_RADIX_CONVERT_HPP
#define KX_PLUGIN_RADIX_CONVERT_HPP

#include <cstdint>
#include <string_view>

namespace kx::plugin {

// RadixConvert on a text: 0 with *number written, or 0x1802001 (empty text, a
// first character that is not a digit, a radix the conversion does not take)
// or 0x1802002 (a later character that is not a digit). With radix 10 the
// digits are 0 to 9; with any other radix 0 to 9, a to f and A to F. The
// value is then read as the platform's conversion reads it: up to the first
// character that is not a digit of the radix, clamped to 2147483647, radix 0
// taking octal after a leading 0.
std::uint32_t radix_convert_text(std::u16string_view text, std::int32_t radix,
                                 std::int32_t* number) noexcept;

}  // namespace kx::plugin

#endif  // KX_PLUGIN_RADIX_CONVERT_HPP
