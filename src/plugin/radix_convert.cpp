#include "plugin/radix_convert.hpp"

#include <algorithm>
#include <limits>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "plugin/communication_cpu.hpp"
#include "plugin/host_text.hpp"

namespace kx::plugin {
namespace {

constexpr bool is_decimal_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool is_hex_digit(char16_t c) {
    return is_decimal_digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The value of c as a digit of any radix up to 36, or 36 when it is none.
constexpr int digit_value(char16_t c) {
    if (is_decimal_digit(c)) return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 36;
}

// The platform conversion reads up to the first unit that is no digit of
// its radix (radix 0: octal after a leading 0, else decimal), clamped to
// 2147483647.
int conversion_radix(std::int32_t radix, char16_t first) {
    return radix != 0 ? radix : first == u'0' ? 8 : 10;
}

}  // namespace

std::uint32_t radix_convert_text(std::u16string_view text, std::int32_t radix,
                                 std::int32_t* number) noexcept {
    if (text.empty()) return KXCPU_BAD_DEVICE;
    const bool decimal = radix == 10;
    const auto is_digit = [decimal](char16_t c) { return decimal ? is_decimal_digit(c) : is_hex_digit(c); };
    if (!is_digit(text.front())) return KXCPU_BAD_DEVICE;
    // One pass: every unit is checked, and the value read as the platform
    // conversion reads it.
    const int base = conversion_radix(radix, text.front());
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    bool reading = true;
    for (char16_t c : text) {
        if (!is_digit(c)) return KXCPU_BAD_NUMBER;
        const int digit = digit_value(c);
        reading = reading && digit < base;
        if (reading) value = std::min(value * base + digit, kMax);
    }
    // The conversion takes radix 0 and 2 to 36 only; no text is a number in
    // any other radix.
    if (radix != 0 && (radix < 2 || radix > 36)) return KXCPU_BAD_DEVICE;
    // A null number asks only whether the text is a number.
    if (number != nullptr) *number = static_cast<std::int32_t>(value);
    return KXCPU_OK;
}

std::uint32_t KX_SLOTCALL radix_convert(void*, kx_wstr text, std::int32_t radix, std::int32_t* number) noexcept {
    const WString owned = WString::adopt(text);
    return radix_convert_text(host_text(owned.get()), radix, number);
}

}  // namespace kx::plugin
