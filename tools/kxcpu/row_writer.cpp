#include "row_writer.hpp"

#include <charconv>

namespace kxcli {

char* write_number(char* out, const Cell& cell) noexcept {
    switch (cell.kind) {
    case Cell::Kind::Unsigned: return std::to_chars(out, out + kMaxNumberBytes, cell.unsigned_value).ptr;
    case Cell::Kind::Signed: return std::to_chars(out, out + kMaxNumberBytes, cell.signed_value).ptr;
    case Cell::Kind::Hex: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const int count = cell.hex_digits;
        *out++ = '0';
        *out++ = 'x';
        std::uint64_t value = cell.unsigned_value;
        for (int i = count - 1; i >= 0; --i, value >>= 4) out[i] = kHex[value & 0xF];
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
