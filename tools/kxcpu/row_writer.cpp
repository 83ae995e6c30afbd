#include "row_writer.hpp"

#include <array>
#include <charconv>
#include <cstring>

namespace kxcli {

char* write_number(char* out, const Cell& cell) noexcept {
    switch (cell.kind) {
    case Cell::Kind::Unsigned: return std::to_chars(out, out + kMaxNumberBytes, cell.unsigned_value).ptr;
    case Cell::Kind::Signed: return std::to_chars(out, out + kMaxNumberBytes, cell.signed_value).ptr;
    case Cell::Kind::Hex: {
        // Two digits at a time, from the last one back.
        static constexpr auto kHexPairs = [] {
            constexpr char kHex[] = "0123456789ABCDEF";
            std::array<char, 512> pairs{};
            for (int byte = 0; byte < 256; ++byte) {
                pairs[2 * byte] = kHex[byte >> 4];
                pairs[2 * byte + 1] = kHex[byte & 0xF];
            }
            return pairs;
        }();
        const int count = cell.hex_digits;
        *out++ = '0';
        *out++ = 'x';
        std::uint64_t value = cell.unsigned_value;
        int i = count;
        for (; i >= 2; i -= 2, value >>= 8) std::memcpy(out + i - 2, &kHexPairs[2 * (value & 0xFF)], 2);
        if (i == 1) out[0] = kHexPairs[2 * (value & 0xF) + 1];
        return out + count;
    }
    case Cell::Kind::Null:
    case Cell::Kind::Text: break;
    }
    return out;
}

void append_number(std::string& out, const Cell& cell) {
    char digits[kMaxNumberBytes];
    out.append(digits, write_number(digits, cell));
}

std::unique_ptr<RowWriter> make_row_writer(OutputFormat format, std::span<const ColumnSpec> columns,
                                           OutputBuffer& out) {
    switch (format) {
    case OutputFormat::Json: return make_json_writer(columns, out);
    case OutputFormat::Csv: return make_csv_writer(columns, out);
    case OutputFormat::Table: break;
    }
    return make_table_writer(columns, out);
}

}  // namespace kxcli
