#include "columns.hpp"

#include <algorithm>
#include <array>

#include "common/device_name_table.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kGeneratorCode = "a code of the code generator library, passed up unchanged";

// Device names are ASCII: the UTF-16 of the table maps one to one. The first
// row of a code gives its name, as in a lookup of the device name table.
struct AsciiNames {
    struct Name {
        char text[4];
        std::uint8_t size;
    };
    std::array<Name, 256> names{};
    constexpr AsciiNames() {
        for (const kx::DeviceName& row : kx::kDeviceNameTable) {
            const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
            if (code == 0) break;
            if (names[code].size != 0) continue;
            const std::u16string_view name = row.name_view();
            for (std::size_t i = 0; i < name.size(); ++i) names[code].text[i] = static_cast<char>(name[i]);
            names[code].size = static_cast<std::uint8_t>(name.size());
        }
    }
};
constexpr AsciiNames kNames;

}  // namespace

std::string_view device_name(std::uint8_t code) noexcept { return {kNames.names[code].text, kNames.names[code].size}; }

std::string_view result_meaning(std::uint32_t code) noexcept {
    const char* meaning = kxcpu_result_meaning(code);
    return meaning != nullptr ? std::string_view(meaning) : kGeneratorCode;
}

namespace {

struct CellOf {
    Cell cell;
    void null() { cell = Cell::null(); }
    void text(std::string_view text) { cell = Cell::of_text(text); }
    void fixed_text(std::string_view text) { cell = Cell::of_fixed_text(text); }
    void unsigned_number(std::uint64_t value) { cell = Cell::of_unsigned(value); }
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

// What a terminal drops first: what the record shows again, then what
// matters least to a person reading the designations.
constexpr Columns<4> kHead = {{{C::Line, "line", true, true},
                               {C::Input, "input"},
                               {C::Result, "result"},
                               {C::ResultName, "result_name", false}}};
constexpr Columns<6> kRecord = {{{C::Device, "device", true, false, 3},
                                 {C::DeviceCode, "device_code", true, false, 8},
                                 {C::DeviceNumber, "device_number", true, true, 3},
                                 {C::ExtDevice, "ext_device", true, false, 6},
                                 {C::ExtDeviceCode, "ext_device_code", true, false, 8},
                                 {C::ExtNumber, "ext_number", true, true, 6}}};
constexpr Columns<4> kExtended = {{{C::Flags, "flags", true, false, 9},
                                   {C::ExtraWord, "extra_word", true, false, 9},
                                   {C::ExtraFlags, "extra_flags", true, false, 9},
                                   {C::ExtraByte, "extra_byte", true, false, 9}}};
constexpr Columns<1> kRecordBytes = {{{C::Record, "record", true, false, 4}}};
constexpr Columns<3> kAccess = {{{C::AccessSize, "access_size", true, true, 5},
                                 {C::AddressWord, "address_word", true, false, 5},
                                 {C::Points, "points", true, true, 7}}};
constexpr Columns<2> kCheckResult = {{{C::ResultText, "result_text", true, false, 2},
                                      {C::Radix, "radix", true, true, 2}}};
constexpr Columns<1> kText = {{{C::Text, "text"}}};
constexpr Columns<1> kNumber = {{{C::Number, "number", true, true}}};
constexpr Columns<1> kMeaning = {{{C::Meaning, "meaning"}}};

constexpr auto kConvertColumns = join(kHead, kRecord, kRecordBytes, kAccess, kMeaning);
constexpr auto kConvertExtendedColumns = join(kHead, kRecord, kExtended, kRecordBytes, kAccess, kMeaning);
constexpr auto kCheckColumns = join(kHead, kCheckResult, kAccess, kMeaning);
constexpr auto kSizeColumns = join(kHead, kRecord, kRecordBytes, kMeaning);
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
