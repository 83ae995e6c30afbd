// The device name table: device code to device name, shared by the plug-in
// and the reference code generator library.
#ifndef KX_COMMON_DEVICE_NAME_TABLE_HPP
#define KX_COMMON_DEVICE_NAME_TABLE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx {

struct DeviceName {
    char16_t name[5];   // 1 to 4 characters, NUL-padded
    std::uint16_t code; // a lookup compares the low 8 bits only
    std::uint32_t kind; // 1 bit device; 2, 3 or 4 as the access sizes
    std::uint32_t radix; // 10 or 16

    constexpr std::u16string_view name_view() const {
        std::size_t n = 0;
        while (n < 5 && name[n] != u'\0') ++n;
        return {name, n};
    }
};

// 53 rows, then the end row (code 0). Searched in order.
inline constexpr std::array<DeviceName, 54> kDeviceNameTable = {{
    {u"M", 0x01, 1, 10},     {u"SM", 0x02, 1, 10},    {u"L", 0x03, 1, 10},
    {u"F", 0x04, 1, 10},     {u"V", 0x05, 1, 10},     {u"S", 0x08, 1, 10},
    {u"X", 0x10, 1, 16},     {u"Y", 0x11, 1, 16},     {u"FX", 0x12, 1, 16},
    {u"FY", 0x13, 1, 16},    {u"B", 0x14, 1, 16},     {u"SB", 0x15, 1, 16},
    {u"DX", 0x16, 1, 16},    {u"DY", 0x17, 1, 16},    {u"D", 0x20, 2, 10},
    {u"SD", 0x21, 2, 10},    {u"FD", 0x22, 2, 10},    {u"G", 0x23, 2, 10},
    {u"R", 0x27, 2, 10},     {u"ZR", 0x28, 2, 10},    {u"RD", 0x2C, 2, 10},
    {u"HG", 0x2E, 2, 10},    {u"W", 0x30, 2, 16},     {u"SW", 0x31, 2, 16},
    {u"Q", 0x3F3F, 2, 16},   {u"TC", 0x40, 1, 10},    {u"TS", 0x41, 1, 10},
    {u"TN", 0x42, 2, 10},    {u"CC", 0x44, 1, 10},    {u"CS", 0x45, 1, 10},
    {u"CN", 0x46, 2, 10},    {u"STC", 0x48, 1, 10},   {u"STS", 0x49, 1, 10},
    {u"STN", 0x4A, 2, 10},   {u"LTC", 0x50, 1, 10},   {u"LTS", 0x51, 1, 10},
    {u"LTN", 0x52, 4, 10},   {u"LCC", 0x54, 1, 10},   {u"LCS", 0x55, 1, 10},
    {u"LCN", 0x56, 3, 10},   {u"LSTC", 0x58, 1, 10},  {u"LSTS", 0x59, 1, 10},
    {u"LSTN", 0x5A, 4, 10},  {u"Z", 0x60, 2, 10},     {u"LZ", 0x62, 3, 10},
    {u"BL", 0x72, 1, 10},    {u"U", 0xD0, 2, 16},     {u"J", 0xD1, 2, 10},
    {u"BL", 0xD2, 1, 10},    {u"GV:", 0xE3, 2, 10},   {u"UV:", 0xE8, 2, 10},
    {u"LV:", 0xEA, 2, 10},   {u"LLV:", 0xEB, 2, 10},  {u"", 0x00, 0, 0},
}};

// An 8-bit code -> the index of the first of rows that has it, as a search in
// order up to a row of code 0 finds it; kNoIndex for none. For tables of
// fewer than 255 rows, built at compile time.
inline constexpr std::uint8_t kNoIndex = 0xFF;
template <class Rows, class CodeOf>
constexpr std::array<std::uint8_t, 256> index_by_code(const Rows& rows, CodeOf code_of) {
    std::array<std::uint8_t, 256> index{};
    index.fill(kNoIndex);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint8_t code = code_of(rows[i]);
        if (code == 0) break;
        if (index[code] == kNoIndex) index[code] = static_cast<std::uint8_t>(i);
    }
    return index;
}

namespace detail {
constexpr std::uint8_t low_byte_of(const DeviceName& row) { return static_cast<std::uint8_t>(row.code & 0xFF); }
static_assert(kDeviceNameTable.size() < kNoIndex);
inline constexpr auto kDeviceNameRowByCode = index_by_code(kDeviceNameTable, low_byte_of);

// Device code -> the name of that row; empty for none.
inline constexpr auto kDeviceNameByCode = [] {
    std::array<std::u16string_view, 256> names{};
    for (std::size_t code = 0; code < names.size(); ++code)
        if (kDeviceNameRowByCode[code] != kNoIndex) names[code] = kDeviceNameTable[kDeviceNameRowByCode[code]].name_view();
    return names;
}();
}  // namespace detail

// The first row whose code's low byte equals code, up to the end row; null if none.
constexpr const DeviceName* find_device_name(std::uint8_t code) {
    const std::uint8_t row = detail::kDeviceNameRowByCode[code];
    return row == kNoIndex ? nullptr : &kDeviceNameTable[row];
}

// The name of that row; empty if none.
constexpr std::u16string_view device_name_of(std::uint8_t code) { return detail::kDeviceNameByCode[code]; }

}  // namespace kx

#endif  // KX_COMMON_DEVICE_NAME_TABLE_HPP
