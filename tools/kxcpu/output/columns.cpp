#include "output/columns.hpp"

#include <algorithm>
#include <array>

#include "common/device_name_table.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kGeneratorCode = "a code of the code generator library, passed up unchanged";

}  // namespace

namespace detail {

constexpr DeviceNames::DeviceNames() {
    for (const kx::DeviceName& row : kx::kDeviceNameTable) {
        const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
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

Cell cell_of(const Row& row, Column column) noexcept {
    const EDevCode& r = row.record;
    const bool record = row.record_size != 0;
    const bool sent = row.problem.empty();
    const auto text_or_null = [](std::string_view text) { return text.empty() ? Cell::null() : Cell::of_text(text); };
    const auto hex_of_record = [record](std::uint64_t value, int digits) {
        return record ? Cell::of_hex(value, digits) : Cell::null();
    };
    switch (column) {
    case Column::Line: return Cell::of_unsigned(row.line);
    case Column::Input: return Cell::of_text(row.input);
    case Column::Result: return sent ? Cell::of_hex(row.result, 8) : Cell::null();
    case Column::ResultName: {
        const char* name = sent ? kxcpu_result_name(row.result) : nullptr;
        return name != nullptr ? Cell::of_text(name) : Cell::null();
    }
    case Column::Device: return record ? text_or_null(device_name(r.DeviceCode)) : Cell::null();
    case Column::DeviceCode: return hex_of_record(r.DeviceCode, 2);
    case Column::DeviceNumber:
        return row.has_device_number ? Cell::of_unsigned(std::uint32_t{r.DeviceNumber}) : Cell::null();
    case Column::ExtDevice: return record ? text_or_null(device_name(r.ExtDeviceCode)) : Cell::null();
    case Column::ExtDeviceCode: return hex_of_record(r.ExtDeviceCode, 2);
    case Column::ExtNumber: return record ? Cell::of_unsigned(std::uint32_t{r.ExtNumber}) : Cell::null();
    case Column::Flags: return hex_of_record(std::uint16_t{r.Flags}, 4);
    case Column::ExtraWord: return hex_of_record(std::uint16_t{r.ExtraWord}, 4);
    case Column::ExtraFlags: return hex_of_record(r.ExtraFlags, 2);
    case Column::ExtraByte: return hex_of_record(r.ExtraByte, 2);
    case Column::Record: return record ? Cell::of_record(&row.record, row.record_size) : Cell::null();
    case Column::AccessSize: return row.has_access_size ? Cell::of_unsigned(row.access_size) : Cell::null();
    case Column::AddressWord: return row.has_address_word ? Cell::of_hex(row.address_word, 8) : Cell::null();
    case Column::Points: return row.has_points ? Cell::of_signed(row.points) : Cell::null();
    case Column::ResultText:
    case Column::Text: return row.has_text ? Cell::of_text(row.text) : Cell::null();
    case Column::Radix: return row.has_radix ? Cell::of_unsigned(row.radix) : Cell::null();
    case Column::Number: return row.has_number ? Cell::of_signed(row.number) : Cell::null();
    case Column::Meaning:
        if (!sent) return Cell::of_text(row.problem);
        return Cell::of_text(row.meaning.empty() ? result_meaning(row.result) : row.meaning);
    case Column::Extra: break; // its field is the writer's to pick (the ColumnSpec overload of cell_of)
    }
    return Cell::null();
}

Cell cell_of(const Row& row, const ColumnSpec& column) noexcept {
    if (column.id != Column::Extra) return cell_of(row, column.id);
    return column.extra < row.extras.size() ? Cell::of_text(row.extras[column.extra]) : Cell::null();
}

namespace {

using C = Column;

// What a terminal drops first: what the record shows again, then what
// matters least to a person reading the designations; the device and the
// record stay longest.
constexpr ColumnSpec kLine{C::Line, "line", true, true};
constexpr ColumnSpec kInput{C::Input, "input"};
constexpr ColumnSpec kResult{C::Result, "result"};
constexpr ColumnSpec kResultName{C::ResultName, "result_name", false};
constexpr ColumnSpec kDevice{C::Device, "device", true, false, 3};
constexpr ColumnSpec kDeviceCode{C::DeviceCode, "device_code", true, false, 8};
constexpr ColumnSpec kDeviceNumber{C::DeviceNumber, "device_number", true, true, 5};
constexpr ColumnSpec kExtDevice{C::ExtDevice, "ext_device", true, false, 6};
constexpr ColumnSpec kExtDeviceCode{C::ExtDeviceCode, "ext_device_code", true, false, 8};
constexpr ColumnSpec kExtNumber{C::ExtNumber, "ext_number", true, true, 6};
constexpr ColumnSpec kFlags{C::Flags, "flags", true, false, 9};
constexpr ColumnSpec kExtraWord{C::ExtraWord, "extra_word", true, false, 9};
constexpr ColumnSpec kExtraFlags{C::ExtraFlags, "extra_flags", true, false, 9};
constexpr ColumnSpec kExtraByte{C::ExtraByte, "extra_byte", true, false, 9};
constexpr ColumnSpec kRecord{C::Record, "record", true, false, 4};
constexpr ColumnSpec kAccessSize{C::AccessSize, "access_size", true, true, 5};
constexpr ColumnSpec kAddressWord{C::AddressWord, "address_word", true, false, 5};
constexpr ColumnSpec kPoints{C::Points, "points", true, true, 7};
constexpr ColumnSpec kResultText{C::ResultText, "result_text", true, false, 2};
constexpr ColumnSpec kRadix{C::Radix, "radix", true, true, 2};
constexpr ColumnSpec kText{C::Text, "text"};
constexpr ColumnSpec kNumber{C::Number, "number", true, true};
constexpr ColumnSpec kMeaning{C::Meaning, "meaning"};

constexpr ColumnSpec kConvertColumns[] = {
    kLine,      kInput,     kResult,      kResultName,                                    //
    kDevice,    kDeviceCode, kDeviceNumber, kExtDevice, kExtDeviceCode, kExtNumber,       //
    kRecord,    kAccessSize, kAddressWord, kPoints,     kMeaning};
constexpr ColumnSpec kConvertExtendedColumns[] = {
    kLine,      kInput,      kResult,       kResultName,                                  //
    kDevice,    kDeviceCode, kDeviceNumber, kExtDevice, kExtDeviceCode, kExtNumber,       //
    kFlags,     kExtraWord,  kExtraFlags,   kExtraByte,                                   //
    kRecord,    kAccessSize, kAddressWord,  kPoints,    kMeaning};
constexpr ColumnSpec kCheckColumns[] = {
    kLine,       kInput,      kResult,      kResultName,                                  //
    kResultText, kRadix,      kAccessSize,  kAddressWord, kPoints, kMeaning};
constexpr ColumnSpec kSizeColumns[] = {
    kLine,      kInput,      kResult,       kResultName,                                  //
    kDevice,    kDeviceCode, kDeviceNumber, kExtDevice, kExtDeviceCode, kExtNumber,       //
    kRecord,    kMeaning};
constexpr ColumnSpec kTextColumns[] = {kLine, kInput, kResult, kResultName, kText, kMeaning};
constexpr ColumnSpec kRadixColumns[] = {kLine, kInput, kResult, kResultName, kNumber, kMeaning};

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
