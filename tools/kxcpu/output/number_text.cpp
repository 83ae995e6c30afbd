#include "output/number_text.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace kxcli {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// The two digits of each byte.
constexpr auto kHexPairs = [] {
    std::array<char, 512> pairs{};
    for (int byte = 0; byte < 256; ++byte) {
        pairs[2 * byte] = kHexDigits[byte >> 4];
        pairs[2 * byte + 1] = kHexDigits[byte & 0xF];
    }
    return pairs;
}();

// The bytes of each field of a record, in order: DevCode, then the rest of an
// EDevCode.
constexpr std::uint8_t kRecordFields[] = {1, 1, 4, 4, 2, 2, 1, 1};

char* write_hex_byte(char* out, unsigned char byte) noexcept {
    std::memcpy(out, &kHexPairs[2 * byte], 2);
    return out + 2;
}

char* write_record(char* out, const unsigned char* bytes, std::size_t size) noexcept {
    std::size_t at = 0;
    for (const std::uint8_t field : kRecordFields) {
        if (at + field > size) break;
        if (at != 0) *out++ = ' ';
        for (const std::size_t end = at + field; at < end; ++at) out = write_hex_byte(out, bytes[at]);
    }
    return out;
}

char* write_hex(char* out, std::uint64_t value, int digits) noexcept {
    *out++ = '0';
    *out++ = 'x';
    int i = digits;
    for (; i >= 2; i -= 2, value >>= 8) std::memcpy(out + i - 2, &kHexPairs[2 * (value & 0xFF)], 2);
    if (i == 1) out[0] = kHexDigits[value & 0xF];
    return out + digits;
}

}  // namespace

std::string_view NumberText::of(const Cell& cell) noexcept {
    char* const begin = text_;
    char* const end = text_ + sizeof text_;
    char* last = begin;
    switch (cell.kind) {
    case Cell::Kind::Unsigned: last = std::to_chars(begin, end, cell.unsigned_value).ptr; break;
    case Cell::Kind::Signed: last = std::to_chars(begin, end, cell.signed_value).ptr; break;
    case Cell::Kind::Hex: last = write_hex(begin, cell.unsigned_value, cell.hex_digits); break;
    case Cell::Kind::Record: last = write_record(begin, cell.record_bytes, cell.size); break;
    case Cell::Kind::Null:
    case Cell::Kind::Text: break;
    }
    return {begin, static_cast<std::size_t>(last - begin)};
}

}  // namespace kxcli
