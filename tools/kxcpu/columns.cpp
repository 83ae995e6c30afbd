#include "columns.hpp"

#include <array>
#include <algorithm>

#include "common/device_name_table.hpp"
#include "kxcpu_plc_va.h"

namespace kxcli {
namespace {

constexpr std::string_view kGeneratorCode = "a code of the code generator library, passed up unchanged";

// Device names are ASCII: the UTF-16 of the table maps one to one. The first
// row of a code gives its name, as in a lookup of the device name table.
struct AsciiNames {
    std::array<std::array<char, 5>, 256> names{};
    constexpr AsciiNames() {
        for (const kx::DeviceName& row : kx::kDeviceNameTable) {
            const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
            if (code == 0) break;
            if (names[code][0] != '\0') continue;
            const std::u16string_view name = row.name_view();
            for (std::size_t i = 0; i < name.size(); ++i) names[code][i] = static_cast<char>(name[i]);
        }
    }
    std::string_view of(std::uint8_t code) const { return names[code].data(); }
};
constexpr AsciiNames kNames;

bool sent(const Row& row) { return row.problem.empty(); }

Cell device_name(std::uint8_t code) {
    const std::string_view name = kNames.of(code);
    return name.empty() ? Cell::null() : Cell::of_fixed_text(name);
}

Cell when(bool present, Cell cell) { return present ? cell : Cell::null(); }

}  // namespace

void Row::clear(std::uint64_t next_line, std::string_view next_input) noexcept {
    line = next_line;
    input = next_input;
    problem = {};
    result = 0;
    has_record = extended_record = has_access = has_points = has_radix = has_number = has_text = false;
    record = {};
    access_size = address_word = radix = 0;
    points = -1;
    number = 0;
    text.clear();
}

std::string_view result_meaning(std::uint32_t code) noexcept {
    const char* meaning = kxcpu_result_meaning(code);
    return meaning != nullptr ? std::string_view(meaning) : kGeneratorCode;
}

namespace {

// Inlined into cells_of: a batch computes a whole row of cells per line.
[[gnu::always_inline]] inline Cell value_of(const Row& row, Column column) noexcept {
    const EDevCode& r = row.record;
    switch (column) {
    case Column::Line: return Cell::of_unsigned(row.line);
    case Column::Input: return Cell::of_text(row.input);
    case Column::Result: return when(sent(row), Cell::of_hex(row.result, 8));
    case Column::ResultName: {
        const char* name = sent(row) ? kxcpu_result_name(row.result) : nullptr;
        return name != nullptr ? Cell::of_fixed_text(name) : Cell::null();
    }
    case Column::Device: return row.has_record ? device_name(r.DeviceCode) : Cell::null();
    case Column::DeviceCode: return when(row.has_record, Cell::of_hex(r.DeviceCode, 2));
    case Column::DeviceNumber: return when(row.has_record, Cell::of_unsigned(r.DeviceNumber));
    case Column::ExtDevice: return row.has_record ? device_name(r.ExtDeviceCode) : Cell::null();
    case Column::ExtDeviceCode: return when(row.has_record, Cell::of_hex(r.ExtDeviceCode, 2));
    case Column::ExtNumber: return when(row.has_record, Cell::of_unsigned(r.ExtNumber));
    case Column::Flags: return when(row.has_record, Cell::of_hex(r.Flags, 4));
    case Column::ExtraWord: return when(row.has_record, Cell::of_hex(r.ExtraWord, 4));
    case Column::ExtraFlags: return when(row.has_record, Cell::of_hex(r.ExtraFlags, 2));
    case Column::ExtraByte: return when(row.has_record, Cell::of_hex(r.ExtraByte, 2));
    case Column::AccessSize: return when(row.has_access, Cell::of_unsigned(row.access_size));
    case Column::AddressWord: return when(row.has_access, Cell::of_hex(row.address_word, 8));
    case Column::Points: return when(row.has_points && row.points != -1, Cell::of_signed(row.points));
    case Column::ResultText:
    case Column::Text: return when(row.has_text, Cell::of_text(row.text));
    case Column::Radix: return when(row.has_radix, Cell::of_unsigned(row.radix));
    case Column::Number: return when(row.has_number, Cell::of_signed(row.number));
    case Column::Meaning: return Cell::of_fixed_text(sent(row) ? result_meaning(row.result) : row.problem);
    }
    return Cell::null();
}

}  // namespace

Cell cell_of(const Row& row, Column column) noexcept { return value_of(row, column); }

void cells_of(const Row& row, std::span<const ColumnSpec> columns, std::span<Cell> cells) noexcept {
    for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = value_of(row, columns[i].id);
}

namespace {

using C = Column;
template <std::size_t N>
using Columns = std::array<ColumnSpec, N>;

// Concatenates column groups at compile time.
template <std::size_t... N>
constexpr auto join(const Columns<N>&... groups) {
    Columns<(N + ...)> out{};
    std::size_t i = 0;
    ((std::copy(groups.begin(), groups.end(), out.begin() + i), i += N), ...);
    return out;
}

constexpr Columns<4> kHead = {{{C::Line, "line", true, true},
                               {C::Input, "input"},
                               {C::Result, "result"},
                               {C::ResultName, "result_name", false}}};
constexpr Columns<6> kRecord = {{{C::Device, "device"},
                                 {C::DeviceCode, "device_code"},
                                 {C::DeviceNumber, "device_number", true, true},
                                 {C::ExtDevice, "ext_device"},
                                 {C::ExtDeviceCode, "ext_device_code"},
                                 {C::ExtNumber, "ext_number", true, true}}};
constexpr Columns<4> kExtended = {{{C::Flags, "flags"},
                                   {C::ExtraWord, "extra_word"},
                                   {C::ExtraFlags, "extra_flags"},
                                   {C::ExtraByte, "extra_byte"}}};
constexpr Columns<3> kAccess = {{{C::AccessSize, "access_size", true, true},
                                 {C::AddressWord, "address_word"},
                                 {C::Points, "points", true, true}}};
constexpr Columns<2> kCheckResult = {{{C::ResultText, "result_text"}, {C::Radix, "radix", true, true}}};
constexpr Columns<1> kText = {{{C::Text, "text"}}};
constexpr Columns<1> kNumber = {{{C::Number, "number", true, true}}};
constexpr Columns<1> kMeaning = {{{C::Meaning, "meaning"}}};

constexpr auto kConvertColumns = join(kHead, kRecord, kAccess, kMeaning);
constexpr auto kConvertExtendedColumns = join(kHead, kRecord, kExtended, kAccess, kMeaning);
constexpr auto kCheckColumns = join(kHead, kCheckResult, kAccess, kMeaning);
constexpr auto kSizeColumns = join(kHead, kRecord, kMeaning);
constexpr auto kTextColumns = join(kHead, kText, kMeaning);
constexpr auto kRadixColumns = join(kHead, kNumber, kMeaning);

}  // namespace

std::span<const ColumnSpec> convert_columns(bool extended_record) {
    if (extended_record) return kConvertExtendedColumns;
    return kConvertColumns;
}
std::span<const ColumnSpec> check_columns() { return kCheckColumns; }
std::span<const ColumnSpec> size_columns() { return kSizeColumns; }
std::span<const ColumnSpec> text_columns() { return kTextColumns; }
std::span<const ColumnSpec> radix_columns() { return kRadixColumns; }

}  // namespace kxcli
