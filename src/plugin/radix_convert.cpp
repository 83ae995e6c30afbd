#include "plugin/radix_convert.hpp"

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

// The platform conversion on a text of digits only (no blank, sign or "0x"
// can reach it: none passes the digit test).
std::int32_t to_long(std::u16string_view digits, int radix) {
    if (radix == 0) radix = digits.front() == u'0' ? 8 : 10;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (char16_t c : digits) {
        const int digit = digit_value(c);
        if (digit >= radix) break;
        value = value * radix + digit;
        if (value > kMax) return static_cast<std::int32_t>(kMax);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::uint32_t radix_convert_text(std::u16string_view text, std::int32_t radix,
                                 std::int32_t* number) noexcept {
    if (text.empty()) return KXCPU_BAD_DEVICE;
    const bool decimal = radix == 10;
    const auto is_digit = [decimal](char16_t c) { return decimal ? is_decimal_digit(c) : is_hex_digit(c); };
    if (!is_digit(text.front())) return KXCPU_BAD_DEVICE;
    for (char16_t c : text) {
        if (!is_digit(c)) return KXCPU_BAD_NUMBER;
    }
    // The conversion takes radix 0 and 2 to 36 only; no text is a number in
    // any other radix.
    if (radix != 0 && (radix < 2 || radix > 36)) return KXCPU_BAD_DEVICE;
    // A null number asks only whether the text is a number.
    if (number != nullptr) *number = to_long(text, radix);
    return KXCPU_OK;
}

std::uint32_t KX_SLOTCALL radix_convert(void*, kx_wstr text, std::int32_t radix, std::int32_t* number) noexcept {
    const WString owned = WString::adopt(text);
    return radix_convert_text(host_text(owned.get()), radix, number);
}

}  // namespace kx::plugin
