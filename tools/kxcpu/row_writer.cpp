#include "row_writer.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace kxcli {
namespace {

// The bytes of each field of a record, in order: DevCode, then the rest of an
// EDevCode.
constexpr std::uint8_t kRecordFields[] = {1, 1, 4, 4, 2, 2, 1, 1};

}  // namespace

namespace detail {

char* write_long_decimal(char* out, std::uint64_t value) noexcept {
    // Two digits at a time from the last one back, as to_chars does, without
    // its loop that counts the digits first.
    const std::size_t size = decimal_size(value);
    char* at = out + size;
    while (value >= 100) {
        at -= 2;
        std::memcpy(at, &kDecimalPairs[2 * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10)
        std::memcpy(at - 2, &kDecimalPairs[2 * value], 2);
    else
        at[-1] = static_cast<char>('0' + value);
    return out + size;
}

char* write_record_fields(char* out, const unsigned char* bytes, std::size_t size) noexcept {
    std::size_t at = 0;
    for (const std::uint8_t field : kRecordFields) {
        if (at + field > size) break;
        if (at != 0) *out++ = ' ';
        for (std::size_t end = at + field; at < end; ++at) out = write_hex_byte(out, bytes[at]);
    }
    return out;
}

}  // namespace detail

std::size_t decimal_size(std::uint64_t value) noexcept {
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

std::size_t record_text_size(std::size_t bytes) noexcept {
    std::size_t fields = 0;
    std::size_t at = 0;
    for (const std::uint8_t field : kRecordFields) {
        if (at + field > bytes) break;
        at += field;
        ++fields;
    }
    return 2 * at + (fields == 0 ? 0 : fields - 1);
}

char* write_number(char* out, const Cell& cell) noexcept {
    switch (cell.kind) {
    case Cell::Kind::Unsigned: return write_decimal(out, cell.unsigned_value);
    case Cell::Kind::Signed: return write_signed(out, cell.signed_value);
    case Cell::Kind::Hex: return write_hex(out, cell.unsigned_value, cell.hex_digits);
    case Cell::Kind::Record: return write_record(out, cell.record_bytes, cell.size);
    case Cell::Kind::Null:
    case Cell::Kind::Text: break;
    }
    return out;
}

std::size_t number_size(const Cell& cell) noexcept {
    switch (cell.kind) {
    case Cell::Kind::Unsigned: return decimal_size(cell.unsigned_value);
    case Cell::Kind::Signed: return signed_size(cell.signed_value);
    case Cell::Kind::Hex: return 2u + cell.hex_digits;
    case Cell::Kind::Record: return record_text_size(cell.size);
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
