// What one batch line produced, and the columns in which the three output
// formats show it. A command picks its columns; every format shows the same
// columns under the same keys (the table in upper case).
#ifndef KXCPU_CLI_COLUMNS_HPP
#define KXCPU_CLI_COLUMNS_HPP

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kxdevcode.h"

namespace kxcli {

struct Row {
    std::uint64_t line = 0;
    std::string_view input;
    std::string_view problem; // the input never reached the plug-in: why (a fixed text)
    std::uint32_t result = 0;

    // Written only where the plug-in gave them (see has_*).
    bool has_record = false;
    bool extended_record = false; // all 16 bytes, not the 10 of a DevCode
    EDevCode record{};
    bool has_access = false; // access size and address word
    std::uint32_t access_size = 0;
    std::uint32_t address_word = 0;
    bool has_points = false;
    std::int32_t points = -1; // after the conversion, which may cut it
    bool has_radix = false;
    std::uint32_t radix = 0;
    bool has_number = false;
    std::int32_t number = 0;
    bool has_text = false;
    std::string text; // ResultText, or the text of a record

    bool converted() const noexcept { return problem.empty() && result == 0; }
    // For the next line; keeps the text's capacity.
    void clear(std::uint64_t next_line, std::string_view next_input) noexcept;
};

enum class Column {
    Line,
    Input,
    Result,
    ResultName,
    Device,
    DeviceCode,
    DeviceNumber,
    ExtDevice,
    ExtDeviceCode,
    ExtNumber,
    Flags,
    ExtraWord,
    ExtraFlags,
    ExtraByte,
    AccessSize,
    AddressWord,
    Points,
    ResultText,
    Radix,
    Number,
    Text,
    Meaning,
};

struct ColumnSpec {
    Column id;
    std::string_view key;   // JSON key and CSV header; the table's header in upper case
    bool in_table = true;   // the table leaves out what people need not read
    bool right_aligned = false;
};

// One value. A null cell is "-" in the table, null in JSON, empty in CSV.
struct Cell {
    enum class Kind : std::uint8_t { Null, Text, Unsigned, Signed, Hex };
    Kind kind = Kind::Null;
    std::uint8_t hex_digits = 0;
    // text lies in storage that never changes (a name, a meaning, a reason):
    // a writer may format it once and keep the result.
    bool fixed = false;
    std::string_view text;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;

    static Cell null() { return {}; }
    static Cell of_text(std::string_view t) { return {.kind = Kind::Text, .text = t}; }
    static Cell of_fixed_text(std::string_view t) { return {.kind = Kind::Text, .fixed = true, .text = t}; }
    static Cell of_unsigned(std::uint64_t v) { return {.kind = Kind::Unsigned, .text = {}, .unsigned_value = v}; }
    static Cell of_signed(std::int64_t v) { return {.kind = Kind::Signed, .text = {}, .signed_value = v}; }
    static Cell of_hex(std::uint64_t v, int digits) {
        return {.kind = Kind::Hex, .hex_digits = static_cast<std::uint8_t>(digits), .text = {}, .unsigned_value = v};
    }
};

// The value of a column for a row. The meaning of a code comes from the one
// list of result codes (kxcpu_plc_va.h); a code that is not the plug-in's
// own is "a code of the code generator library".
Cell cell_of(const Row& row, Column column) noexcept;
// cells[i] := cell_of(row, columns[i].id), for a whole row at once.
void cells_of(const Row& row, std::span<const ColumnSpec> columns, std::span<Cell> cells) noexcept;

// What a code means in words, for the Meaning column and the README.
std::string_view result_meaning(std::uint32_t code) noexcept;

// Column sets of the batch commands.
std::span<const ColumnSpec> convert_columns(bool extended_record);
std::span<const ColumnSpec> check_columns();
std::span<const ColumnSpec> size_columns();
std::span<const ColumnSpec> text_columns();
std::span<const ColumnSpec> radix_columns();

}  // namespace kxcli

#endif  // KXCPU_CLI_COLUMNS_HPP
