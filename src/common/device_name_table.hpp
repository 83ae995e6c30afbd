// The device name table: device code to device name, shared by the plug-in
// and the reference code generator library.
#ifndef KX_COMMON_DEVICE_NAME_TABLE_HPP
#define KX_COMMON_DEVICE_NAME_TABLE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kxdevice_names.h"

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

// The rows of the public table (kxdevice_names.h), then the end row (code
// 0). Searched in order.
inline constexpr std::array<DeviceName, KX_DEVICE_NAME_COUNT + 1> kDeviceNameTable = {{
#define KX_DEVICE_NAME_ROW_(name, code, kind, radix, family) {u"" name, code, kind, radix},
    KX_DEVICE_NAME_TABLE(KX_DEVICE_NAME_ROW_)
#undef KX_DEVICE_NAME_ROW_
    {u"", 0x00, 0, 0},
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
