/*
 * Turns numbers and record bytes into text in a buffer the caller provides, and picks the writer
 * for an output format. write_number and number_size branch on the same cell kinds and must agree,
 * since one gives the bytes the other writes. The same holds for write_record_fields and
 * record_text_size, which walk one table of field widths. No text gets a closing zero byte; the
 * returned end pointer tells its length.
 */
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

// Expects at least 100, since write_decimal deals with less: 5 would come out here as 005.
char* write_long_decimal(char* out, std::uint64_t value) noexcept {
    // Two digits at a time from the last one back; up to four digits, the
    // usual line and device numbers, without a loop.
    if (value < 1000) {
        out[0] = static_cast<char>('0' + value / 100);
        std::memcpy(out + 1, &kDecimalPairs[2 * (value % 100)], 2);
        return out + 3;
    }
    if (value < 10000) {
        std::memcpy(out, &kDecimalPairs[2 * (value / 100)], 2);
        std::memcpy(out + 2, &kDecimalPairs[2 * (value % 100)], 2);
        return out + 4;
    }
    // The size is needed first because digits are filled from the right: 1234567 has 7, so 67, 45
    // and 23 land at offsets 5, 3 and 1, and the 1 left over goes to offset 0.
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
        // A field that does not fit whole ends the text: 7 bytes give the fields of 1, 1 and 4 and
        // drop the last byte.
        if (at + field > size) break;
        if (at != 0) *out++ = ' ';
        for (std::size_t end = at + field; at < end; ++at) out = write_hex_byte(out, bytes[at]);
    }
    return out;
}

}  // namespace detail

std::size_t record_text_size(std::size_t bytes) noexcept {
    std::size_t fields = 0;
    std::size_t at = 0;
    for (const std::uint8_t field : kRecordFields) {
        if (at + field > bytes) break;
        at += field;
        ++fields;
    }
    // Two digits a byte and a blank between fields: 16 bytes in 8 fields take 32 + 7 = 39, within
    // kMaxNumberBytes.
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
    // A text or null cell appends nothing, as write_number then returns the start of digits.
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
