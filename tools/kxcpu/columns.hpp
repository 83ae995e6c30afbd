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
    std::string_view problem; // the input never reached the plug-in: why (a fixed text)
    std::uint32_t result = 0;
    std::string_view meaning; // the result in words, for this command and case (a fixed text)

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
};

struct ColumnSpec {
    Column id;
    std::string_view key;   // JSON key and CSV header; the table's header in upper case
    bool in_table = true;   // the table leaves out what people need not read
    bool right_aligned = false;
    // On a terminal too narrow for the table, columns are left out from the
    // highest order down; 0 stays.
    std::uint8_t drop_order = 0;
};

// One value, in 16 bytes. A null cell is "-" in the table, null in JSON,
// empty in CSV. A record is its bytes in memory order, as hex.
struct Cell {
    enum class Kind : std::uint8_t { Null, Text, Unsigned, Signed, Hex, Record };
    Kind kind = Kind::Null;
    std::uint8_t hex_digits = 0;
    // text lies in storage that never changes (a name, a meaning, a reason):
    // a writer may format it once and keep the result.
    bool fixed = false;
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
    static constexpr Cell of_fixed_text(std::string_view t) {
        return {.kind = Kind::Text, .fixed = true, .size = static_cast<std::uint32_t>(t.size()), .text_data = t.data()};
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

// The name of a result code of the plug-in (KXCPU_OK), empty for another.
inline std::string_view result_name(std::uint32_t code) noexcept {
    switch (code) {
#define KXCLI_RESULT_NAME_(name, value, meaning) \
    case value: return #name;
        KXCPU_RESULT_CODES(KXCLI_RESULT_NAME_)
#undef KXCLI_RESULT_NAME_
    }
    return {};
}

// What a code means in words, from the one list of result codes
// (kxcpu_plc_va.h); a code that is not the plug-in's own is "a code of the
// code generator library".
std::string_view result_meaning(std::uint32_t code) noexcept;

// Hands the value of a column for a row to the visitor, by the kind of the
// value: null(), text(view), fixed_text(view) for text of static storage,
// unsigned_number(u64), line_number(u64) for the line (which mostly counts
// up by one from row to row), signed_number(i64), hex(value, digits) and
// record(bytes, size). Inline: the writers ask it for every cell of a batch,
// and each formats the value straight away.
template <class Visitor>
[[gnu::always_inline]] inline void visit_cell(const Row& row, Column column, Visitor& visitor) {
    const EDevCode& r = row.record;
    const bool record = row.record_size != 0;
    const bool sent = row.problem.empty();
    const auto name = [&visitor](std::uint8_t code) {
        const std::string_view text = device_name(code);
        if (text.empty())
            visitor.null();
        else
            visitor.fixed_text(text);
    };
    switch (column) {
    case Column::Line: return visitor.line_number(row.line);
    case Column::Input: return visitor.text(row.input);
    case Column::Result: return sent ? visitor.hex(row.result, 8) : visitor.null();
    case Column::ResultName: {
        const std::string_view name_of_result = sent ? result_name(row.result) : std::string_view();
        return name_of_result.empty() ? visitor.null() : visitor.fixed_text(name_of_result);
    }
    case Column::Device: return record ? name(r.DeviceCode) : visitor.null();
    case Column::DeviceCode: return record ? visitor.hex(r.DeviceCode, 2) : visitor.null();
    case Column::DeviceNumber:
        return row.has_device_number ? visitor.unsigned_number(std::uint32_t{r.DeviceNumber}) : visitor.null();
    case Column::ExtDevice: return record ? name(r.ExtDeviceCode) : visitor.null();
    case Column::ExtDeviceCode: return record ? visitor.hex(r.ExtDeviceCode, 2) : visitor.null();
    case Column::ExtNumber: return record ? visitor.unsigned_number(std::uint32_t{r.ExtNumber}) : visitor.null();
    case Column::Flags: return record ? visitor.hex(std::uint16_t{r.Flags}, 4) : visitor.null();
    case Column::ExtraWord: return record ? visitor.hex(std::uint16_t{r.ExtraWord}, 4) : visitor.null();
    case Column::ExtraFlags: return record ? visitor.hex(r.ExtraFlags, 2) : visitor.null();
    case Column::ExtraByte: return record ? visitor.hex(r.ExtraByte, 2) : visitor.null();
    case Column::Record:
        return record ? visitor.record(reinterpret_cast<const unsigned char*>(&row.record), row.record_size)
                      : visitor.null();
    case Column::AccessSize: return row.has_access_size ? visitor.unsigned_number(row.access_size) : visitor.null();
    case Column::AddressWord: return row.has_address_word ? visitor.hex(row.address_word, 8) : visitor.null();
    case Column::Points: return row.has_points ? visitor.signed_number(row.points) : visitor.null();
    case Column::ResultText:
    case Column::Text: return row.has_text ? visitor.text(row.text) : visitor.null();
    case Column::Radix: return row.has_radix ? visitor.unsigned_number(row.radix) : visitor.null();
    case Column::Number: return row.has_number ? visitor.signed_number(row.number) : visitor.null();
    case Column::Meaning:
        if (!sent) return visitor.fixed_text(row.problem);
        return visitor.fixed_text(row.meaning.empty() ? result_meaning(row.result) : row.meaning);
    }
    visitor.null();
}

// The same for a cell.
template <class Visitor>
[[gnu::always_inline]] inline void visit_cell(const Cell& cell, Visitor& visitor) {
    switch (cell.kind) {
    case Cell::Kind::Null: return visitor.null();
    case Cell::Kind::Text: return cell.fixed ? visitor.fixed_text(cell.text()) : visitor.text(cell.text());
    case Cell::Kind::Unsigned: return visitor.unsigned_number(cell.unsigned_value);
    case Cell::Kind::Signed: return visitor.signed_number(cell.signed_value);
    case Cell::Kind::Hex: return visitor.hex(cell.unsigned_value, cell.hex_digits);
    case Cell::Kind::Record: return visitor.record(cell.record_bytes, cell.size);
    }
}

// The value of a column for a row, as a cell.
Cell cell_of(const Row& row, Column column) noexcept;

// Column sets of the batch commands.
std::span<const ColumnSpec> convert_columns(bool extended_record);
std::span<const ColumnSpec> check_columns();
std::span<const ColumnSpec> size_columns();
std::span<const ColumnSpec> text_columns();
std::span<const ColumnSpec> radix_columns();

}  // namespace kxcli

#endif  // KXCPU_CLI_COLUMNS_HPP
