// Digits of a designation in radix 10 or 16, read without regard to case.
#ifndef KX_CODEGEN_DIGITS_HPP
#define KX_CODEGEN_DIGITS_HPP

#include <cstddef>
#include <cstdint>

namespace kx::codegen {

// The value of c as a digit of Radix (10 or 16); Radix or more when it is none.
template <unsigned Radix>
constexpr unsigned digit_of(char16_t c) {
    static_assert(Radix == 10 || Radix == 16);
    const unsigned decimal = static_cast<unsigned>(c) - u'0'; // wraps for units below '0'
    if (Radix == 10 || decimal < 10) return decimal;
    const unsigned letter = static_cast<unsigned>(c | 0x20u) - u'a';
    return letter < 6 ? letter + 10 : Radix;
}

struct DigitRun {
    std::size_t length = 0;  // units taken from the front of the text
    std::uint64_t value = 0; // max + 1 when the digits say more than the maximum given
};

// Reads the run of Radix digits from text up to end (nothing at or past end
// is read). Leading zeros are fine; past max (below 2^59) the value stays at
// max + 1 (never wrapping) while the run is read to its end.
template <unsigned Radix>
constexpr DigitRun read_digits(const char16_t* text, const char16_t* end, std::uint64_t max) {
    const char16_t* at = text;
    std::uint64_t value = 0;
    for (; at != end; ++at) {
        const unsigned digit = digit_of<Radix>(*at);
        if (digit >= Radix) break;
        value = value * Radix + digit;
        if (value > max) value = max + 1;
    }
    return {static_cast<std::size_t>(at - text), value};
}

// The same in a radix known at run time.
constexpr DigitRun read_digits(const char16_t* text, const char16_t* end, unsigned radix, std::uint64_t max) {
    return radix == 16 ? read_digits<16>(text, end, max) : read_digits<10>(text, end, max);
}

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DIGITS_HPP
