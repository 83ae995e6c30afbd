#include "row_writer.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace kxcli {
namespace {

// Two upper-case hex digits per byte.
constexpr auto kHexPairs = [] {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (int byte = 0; byte < 256; ++byte) {
        pairs[2 * byte] = kHex[byte >> 4];
        pairs[2 * byte + 1] = kHex[byte & 0xF];
    }
    return pairs;
}();

char* write_hex_byte(char* out, unsigned char byte) noexcept {
    std::memcpy(out, &kHexPairs[2 * byte], 2);
    return out + 2;
}

// The bytes of each field of a record, in order: DevCode, then the rest of an
// EDevCode.
constexpr std::uint8_t kRecordFields[] = {1, 1, 4, 4, 2, 2, 1, 1};

char* write_record(char* out, const unsigned char* bytes, std::size_t size) noexcept {
    std::size_t at = 0;
    for (const std::uint8_t field : kRecordFields) {
        if (at + field > size) break;
        if (at != 0) *out++ = ' ';
        for (std::size_t end = at + field; at < end; ++at) out = write_hex_byte(out, bytes[at]);
    }
    return out;
}

std::size_t record_size_shown(std::size_t bytes) noexcept {
    std::size_t fields = 0;
    std::size_t at = 0;
    for (const std::uint8_t field : kRecordFields) {
        if (at + field > bytes) break;
        at += field;
        ++fields;
    }
    return 2 * at + (fields == 0 ? 0 : fields - 1);
}

std::size_t decimal_digits(std::uint64_t value) noexcept {
    static constexpr std::uint64_t kPowers[20] = {1,
                                                  10,
                                                  100,
                                                  1000,
                                                  10000,
                                                  100000,
                                                  1000000,
                                                  10000000,
                                                  100000000,
                                                  1000000000,
                                                  10000000000ull,
                                                  100000000000ull,
                                                  1000000000000ull,
                                                  10000000000000ull,
                                                  100000000000000ull,
                                                  1000000000000000ull,
                                                  10000000000000000ull,
                                                  100000000000000000ull,
                                                  1000000000000000000ull,
                                                  10000000000000000000ull};
    // About log10 from the bit length (1233 / 4096 is near log10 2), then one
    // comparison (0 counts as 1: x | 1 has the digits of x for any x).
    value |= 1;
    const int bits = 64 - std::countl_zero(value);
    const auto guess = static_cast<std::size_t>((bits * 1233) >> 12);
    return guess + 1 - (value < kPowers[guess] ? 1 : 0);
}

}  // namespace

char* write_number(char* out, const Cell& cell) noexcept {
    switch (cell.kind) {
    case Cell::Kind::Unsigned: return std::to_chars(out, out + kMaxNumberBytes, cell.unsigned_value).ptr;
    case Cell::Kind::Signed: return std::to_chars(out, out + kMaxNumberBytes, cell.signed_value).ptr;
    case Cell::Kind::Hex: {
        const int count = cell.hex_digits;
        *out++ = '0';
        *out++ = 'x';
        std::uint64_t value = cell.unsigned_value;
        int i = count;
        // Two digits at a time, from the last one back.
        for (; i >= 2; i -= 2, value >>= 8) std::memcpy(out + i - 2, &kHexPairs[2 * (value & 0xFF)], 2);
        if (i == 1) out[0] = kHexPairs[2 * (value & 0xF) + 1];
        return out + count;
    }
    case Cell::Kind::Record: return write_record(out, cell.record_bytes, cell.size);
    case Cell::Kind::Null:
    case Cell::Kind::Text: break;
    }
    return out;
}

std::size_t number_size(const Cell& cell) noexcept {
    switch (cell.kind) {
    case Cell::Kind::Unsigned: return decimal_digits(cell.unsigned_value);
    case Cell::Kind::Signed: {
        const bool negative = cell.signed_value < 0;
        const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(cell.signed_value) : static_cast<std::uint64_t>(cell.signed_value);
        return decimal_digits(magnitude) + (negative ? 1 : 0);
    }
    case Cell::Kind::Hex: return 2u + cell.hex_digits;
    case Cell::Kind::Record: return record_size_shown(cell.size);
    case Cell::Kind::Null:
    case Cell::Kind::Text: break;
    }
    return 0;
}

void append_number(std::string& out, const Cell& cell) {
    char digits[kMaxNumberBytes];
    out.append(digits, write_number(digits, cell));
}

std::unique_ptr<RowWriter> make_row_writer(OutputFormat format, std::span<const ColumnSpec> columns,
                                           OutputBuffer& out, TableLayout layout) {
    switch (format) {
    case OutputFormat::Json: return make_json_writer(columns, out);
    case OutputFormat::Csv: return make_csv_writer(columns, out);
    case OutputFormat::Table: break;
    }
    return make_table_writer(columns, out, layout);
}

}  // namespace kxcli
