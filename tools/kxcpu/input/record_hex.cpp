#include "input/record_hex.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace kxcli {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parse_record_hex(std::string_view text, EDevCode& record) noexcept {
    std::array<std::uint8_t, sizeof(EDevCode)> bytes{};
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == ' ' || c == ':' || c == '-') continue;
        const int value = hex_value(c);
        if (value < 0 || digits == 2 * bytes.size()) return false;
        bytes[digits / 2] = static_cast<std::uint8_t>(bytes[digits / 2] << 4 | value);
        ++digits;
    }
    if (digits != 2 * sizeof(DevCode) && digits != 2 * sizeof(EDevCode)) return false;
    std::memcpy(&record, bytes.data(), sizeof record);
    return true;
}

}  // namespace kxcli
