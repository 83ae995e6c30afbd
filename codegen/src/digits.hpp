// Digits of a designation in radix 10 or 16, read and written.
#ifndef KX_CODEGEN_DIGITS_HPP
#define KX_CODEGEN_DIGITS_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx::codegen {

// The value of an upper-case digit in radix, or -1.
constexpr int digit_value(char16_t c, unsigned radix) {
    int value = -1;
    if (c >= u'0' && c <= u'9') value = c - u'0';
    else if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

struct DigitRun {
    std::size_t length = 0; // units taken from the front of the text
    std::uint64_t value = 0;
    bool overflow = false;  // the value passed the maximum given
};

// Reads the run of radix digits at the front of text. Leading zeros are fine;
// a value past max sets overflow (the run is still read to its end).
constexpr DigitRun read_digits(std::u16string_view text, unsigned radix, std::uint64_t max) {
    DigitRun run;
    for (char16_t c : text) {
        const int digit = digit_value(c, radix);
        if (digit < 0) break;
        ++run.length;
        if (!run.overflow) {
            run.value = run.value * radix + static_cast<unsigned>(digit);
            run.overflow = run.value > max;
        }
    }
    return run;
}

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DIGITS_HPP
