// Building, comparing and printing device records and texts in the code
// generator tests.
#ifndef KX_TESTS_CODEGEN_RECORD_SUPPORT_HPP
#define KX_TESTS_CODEGEN_RECORD_SUPPORT_HPP

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kxdevcode.h"

inline bool operator==(const EDevCode& a, const EDevCode& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline void PrintTo(const EDevCode& r, std::ostream* os) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "{code %02X ext %02X num %X extnum %X flags %X word %X xflags %X byte %X}",
                  r.DeviceCode, r.ExtDeviceCode, unsigned{r.DeviceNumber}, unsigned{r.ExtNumber},
                  unsigned{r.Flags}, unsigned{r.ExtraWord}, unsigned{r.ExtraFlags},
                  unsigned{r.ExtraByte});
    *os << text;
}

namespace kx::codegen::test {

inline EDevCode record(std::uint8_t code, std::uint8_t ext_code, std::uint32_t number,
                       std::uint32_t ext_number, std::uint16_t flags = 0,
                       std::uint16_t extra_word = 0, std::uint8_t extra_byte = 0) {
    EDevCode r{};
    r.DeviceCode = code;
    r.ExtDeviceCode = ext_code;
    r.DeviceNumber = number;
    r.ExtNumber = ext_number;
    r.Flags = flags;
    r.ExtraWord = extra_word;
    r.ExtraByte = extra_byte;
    return r;
}

// ASCII test text as UTF-16.
inline std::u16string u16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

inline std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A device points item (identifier 0x3400) as 16-bit words.
inline std::vector<std::uint16_t> points_item(
    std::initializer_list<std::pair<std::uint8_t, std::uint32_t>> entries,
    std::uint16_t identifier = 0x3400) {
    const auto length = static_cast<std::uint32_t>(3 + 3 * entries.size());
    std::vector<std::uint16_t> words{static_cast<std::uint16_t>(length),
                                     static_cast<std::uint16_t>(length >> 16), identifier};
    for (const auto& [code, points] : entries) {
        words.push_back(code);
        words.push_back(static_cast<std::uint16_t>(points));
        words.push_back(static_cast<std::uint16_t>(points >> 16));
    }
    return words;
}

}  // namespace kx::codegen::test

#endif  // KX_TESTS_CODEGEN_RECORD_SUPPORT_HPP
