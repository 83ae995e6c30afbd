// Digits of a designation in radix 10 or 16, read and written.
#ifndef KX_CODEGEN_DIGITS_HPP
#define KX_CODEGEN_DIGITS_HPP

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx::codegen {

namespace detail {
inline constexpr std::uint8_t kNotADigit = 0xFF;
// The value of each ASCII character as a digit (upper case), or kNotADigit.
inline constexpr auto kDigitValues = [] {
    std::array<std::uint8_t, 128> values{};
    values.fill(kNotADigit);
    for (char16_t c = u'0'; c <= u'9'; ++c) values[c] = static_cast<std::uint8_t>(c - u'0');
    for (char16_t c = u'A'; c <= u'F'; ++c) values[c] = static_cast<std::uint8_t>(c - u'A' + 10);
    return values;
}();
}  // namespace detail

// The value of an upper-case digit in radix, or -1.
constexpr int digit_value(char16_t c, unsigned radix) {
    const unsigned value = c < detail::kDigitValues.size() ? detail::kDigitValues[c] : detail::kNotADigit;
    return value < radix ? static_cast<int>(value) : -1;
}

struct DigitRun {
    std::size_t length = 0; // units taken from the front of the text
    std::uint64_t value = 0;
    bool overflow = false;  // the value passed the maximum given
};

// Reads the run of radix digits at the front of text. Leading zeros are fine;
// a value past max (below 2^63) sets overflow (the run is still read to its
// end; the value stops just past max, so it never wraps).
constexpr DigitRun read_digits(std::u16string_view text, unsigned radix, std::uint64_t max) {
    std::size_t length = 0;
    std::uint64_t value = 0;
    for (; length < text.size(); ++length) {
        const int digit = digit_value(text[length], radix);
        if (digit < 0) break;
        value = std::min<std::uint64_t>(value * radix + static_cast<unsigned>(digit), max + 1);
    }
    return {length, value, value > max};
}

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DIGITS_HPP
