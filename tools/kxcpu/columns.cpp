/*
 * Turns a Row into cells, and supplies the device names, result meanings and column sets that the
 * writers look up. The name table is built at compile time, and cell_of() runs the same
 * visit_cell() as the writers, with a visitor that stores the value.
 */
#include "columns.hpp"

#include <algorithm>
#include <array>

#include "batch_columns.hpp"

#include "common/device_name_table.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kGeneratorCode = "a code of the code generator library, passed up unchanged";

}  // namespace

namespace detail {

// Indexes the names by the low byte of the code, so that device_name() is a single array access.
constexpr DeviceNames::DeviceNames() {
    for (const kx::DeviceName& row : kx::kDeviceNameTable) {
        const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
        // Code 0 ends the table.
        if (code == 0) break;
        if (names[code].size != 0) continue;
        const std::u16string_view name = row.name_view();
        for (std::size_t i = 0; i < name.size(); ++i) names[code].text[i] = static_cast<char>(name[i]);
        names[code].size = static_cast<std::uint8_t>(name.size());
    }
}

constexpr DeviceNames kDeviceNames;

}  // namespace detail

std::string_view result_meaning(std::uint32_t code) noexcept {
    const char* meaning = kxcpu_result_meaning(code);
    return meaning != nullptr ? std::string_view(meaning) : kGeneratorCode;
}

namespace {

// Each method packs the value it is handed into a Cell; line numbers become plain unsigned cells.
struct CellOf {
    Cell cell;
    void null() { cell = Cell::null(); }
    void text(std::string_view text) { cell = Cell::of_text(text); }
    void fixed_text(std::string_view text) { cell = Cell::of_fixed_text(text); }
    void unsigned_number(std::uint64_t value) { cell = Cell::of_unsigned(value); }
    void line_number(std::uint64_t value) { cell = Cell::of_unsigned(value); }
    void signed_number(std::int64_t value) { cell = Cell::of_signed(value); }
    void hex(std::uint64_t value, int digits) { cell = Cell::of_hex(value, digits); }
    void record(const unsigned char* bytes, std::size_t size) { cell = Cell::of_record(bytes, size); }
};

}  // namespace

Cell cell_of(const Row& row, Column column) noexcept {
    CellOf of;
    visit_cell(row, column, of);
    return of.cell;
}

// The spans view the constexpr arrays themselves: with_batch_columns() recognises a set by its
// address, so a copy would miss the compiled writers.
std::span<const ColumnSpec> convert_columns(bool extended_record) {
    if (extended_record) return kConvertExtendedColumns;
    return kConvertColumns;
}
std::span<const ColumnSpec> check_columns() { return kCheckColumns; }
std::span<const ColumnSpec> size_columns() { return kSizeColumns; }
std::span<const ColumnSpec> text_columns() { return kTextColumns; }
std::span<const ColumnSpec> radix_columns() { return kRadixColumns; }

}  // namespace kxcli
