// What one batch line produced, and the columns in which the three output
// formats show it. A command picks its columns; every format shows the same
// columns under the same keys (the table in upper case).
#ifndef KXCPU_CLI_COLUMNS_HPP
#define KXCPU_CLI_COLUMNS_HPP

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "kxcpu_plc_va.h"
#include "kxdevcode.h"

namespace kxcli {

// What the host sees of one call: each output as the plug-in left it. An
// output that was not written is not shown (has_* false, or a record_size
// of 0).
struct Row {
    std::uint64_t line = 0;
    std::string_view input;
    std::string_view problem; // the input never reached the plug-in: why
    std::uint32_t result = 0;
    std::string_view meaning; // the result in words, for this command and case

    std::uint8_t record_size = 0; // bytes of the record shown: 10 (DevCode) or 16 (EDevCode), 0 none
    bool has_device_number = false; // size: DeviceNumber only where the operation returns one
    EDevCode record{};
    bool has_access_size = false;
    bool has_address_word = false;
    bool has_points = false;
    bool has_radix = false;
    bool has_number = false;
    bool has_text = false;
    std::uint32_t access_size = 0;
    std::uint32_t address_word = 0;
    std::int32_t points = -1; // after the conversion, which may cut it
    std::uint32_t radix = 0;
    std::int32_t number = 0;
    std::string text; // ResultText, or the text of a record
    std::span<const std::string> extras; // the input line's other fields (--column)

    bool converted() const noexcept { return problem.empty() && result == 0; }
    // For the next line; keeps the text's capacity.
    void clear(std::uint64_t next_line, std::string_view next_input) noexcept {
        line = next_line;
        input = next_input;
        problem = meaning = {};
        result = 0;
        record_size = 0;
        has_device_number = has_access_size = has_address_word = has_points = has_radix = has_number = has_text =
            false;
        text.clear();
        extras = {};
    }
};

enum class Column : std::uint8_t {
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
    Record,
    AccessSize,
    AddressWord,
    Points,
    ResultText,
    Radix,
    Number,
    Text,
    Meaning,
    Extra, // a field of the input's own, passed through (--column)
};

struct ColumnSpec {
    Column id;
    std::string_view key;   // JSON key and CSV header; the table's header in upper case
    bool in_table = true;   // the table leaves out what people need not read
    bool right_aligned = false;
    // On a terminal too narrow for the table, columns are left out from the
    // highest order down; 0 stays.
    std::uint8_t drop_order = 0;
    std::uint16_t extra = 0; // Column::Extra: which of the row's extra fields
};

// One value, in 16 bytes. A null cell is "-" in the table, null in JSON,
// empty in CSV. A record is its bytes in memory order, as hex.
struct Cell {
    enum class Kind : std::uint8_t { Null, Text, Unsigned, Signed, Hex, Record };
    Kind kind = Kind::Null;
    std::uint8_t hex_digits = 0;
    std::uint32_t size = 0; // of the text, or of the record in bytes
    union {
        std::uint64_t unsigned_value = 0;
        std::int64_t signed_value;
        const char* text_data;
        const unsigned char* record_bytes;
    };

    std::string_view text() const noexcept { return {text_data, size}; }

    static constexpr Cell null() { return {}; }
    static constexpr Cell of_text(std::string_view t) {
        return {.kind = Kind::Text, .size = static_cast<std::uint32_t>(t.size()), .text_data = t.data()};
    }
    static constexpr Cell of_unsigned(std::uint64_t v) { return {.kind = Kind::Unsigned, .unsigned_value = v}; }
    static constexpr Cell of_signed(std::int64_t v) { return {.kind = Kind::Signed, .signed_value = v}; }
    static constexpr Cell of_hex(std::uint64_t v, int digits) {
        return {.kind = Kind::Hex, .hex_digits = static_cast<std::uint8_t>(digits), .unsigned_value = v};
    }
    static Cell of_record(const void* bytes, std::size_t size) {
        return {.kind = Kind::Record,
                .size = static_cast<std::uint32_t>(size),
                .record_bytes = static_cast<const unsigned char*>(bytes)};
    }
};
static_assert(sizeof(Cell) == 16);

namespace detail {
// Device names are ASCII: the UTF-16 of the table maps one to one. The first
// row of a code gives its name, as in a lookup of the device name table.
struct DeviceNames {
    struct Name {
        char text[4];
        std::uint8_t size;
    };
    std::array<Name, 256> names{};
    constexpr DeviceNames();
};
extern const DeviceNames kDeviceNames;
}  // namespace detail

// The name of a device code in the device name table; empty for none.
inline std::string_view device_name(std::uint8_t code) noexcept {
    const detail::DeviceNames::Name& name = detail::kDeviceNames.names[code];
    return {name.text, name.size};
}

// What a code means in words, from the one list of result codes
// (kxcpu_plc_va.h); a code that is not the plug-in's own is "a code of the
// code generator library".
std::string_view result_meaning(std::uint32_t code) noexcept;

// The value of a column for a row, as a cell.
Cell cell_of(const Row& row, Column column) noexcept;
Cell cell_of(const Row& row, const ColumnSpec& column) noexcept;

// Column sets of the batch commands.
std::span<const ColumnSpec> convert_columns(bool extended_record);
std::span<const ColumnSpec> check_columns();
std::span<const ColumnSpec> size_columns();
std::span<const ColumnSpec> text_columns();
std::span<const ColumnSpec> radix_columns();

}  // namespace kxcli

#endif  // KXCPU_CLI_COLUMNS_HPP
