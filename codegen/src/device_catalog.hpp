// What the library knows about each device and qualifier: the names and radices
// of the device name table, plus the family and default point count of each
// device.
#ifndef KX_CODEGEN_DEVICE_CATALOG_HPP
#define KX_CODEGEN_DEVICE_CATALOG_HPP

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string_view>

#include "device_name_table.hpp"
#include "kxcodegen_reference.h"

namespace kx::codegen {

enum class Family : std::uint8_t {
    Bit,              // one point per number
    Word,             // a 16-bit word
    BufferMemory,     // G, HG: module buffer memory, only under a U qualifier
    FileRegister,     // R, ZR: numbers beyond 65535 are split over ExtNumber
    CurrentValue,     // TN, CN, STN
    LongCurrentValue, // LTN, LSTN, LCN
    LongIndex,        // LZ
    Constant,         // K, H
};

inline constexpr std::uint32_t kNoRange = KX_CG_POINTS_NO_RANGE;

struct Device {
    std::uint8_t code;
    std::u16string_view name; // upper case
    std::uint8_t radix;       // 10 or 16
    Family family;
    std::uint8_t size;        // access size class: 1 bit, 2 word, 3 or 4 for the long devices
    std::uint32_t default_points;

    constexpr bool takes_bit_suffix() const {
        return family == Family::Word || family == Family::BufferMemory ||
               family == Family::FileRegister || family == Family::CurrentValue;
    }
    constexpr bool takes_index_suffix() const { return family != Family::Constant; }
    constexpr bool needs_qualifier() const { return family == Family::BufferMemory; }
};

namespace detail {
constexpr Device table_device(std::uint8_t code, Family family, std::uint32_t points) {
    const DeviceName* row = find_device_name(code); // a code the table lacks fails to compile
    return {code, row->name_view(), static_cast<std::uint8_t>(row->radix), family,
            static_cast<std::uint8_t>(row->kind), points};
}
}  // namespace detail

// Every device row of the device name table, then the two constants.
inline constexpr auto kDevices = [] {
    using detail::table_device;
    using F = Family;
    return std::array{
        table_device(0x01, F::Bit, 8192),     table_device(0x02, F::Bit, 2048),    // M SM
        table_device(0x03, F::Bit, 8192),     table_device(0x04, F::Bit, 2048),    // L F
        table_device(0x05, F::Bit, 2048),     table_device(0x08, F::Bit, 8192),    // V S
        table_device(0x10, F::Bit, 8192),     table_device(0x11, F::Bit, 8192),    // X Y
        table_device(0x12, F::Bit, 16),       table_device(0x13, F::Bit, 16),      // FX FY
        table_device(0x14, F::Bit, 8192),     table_device(0x15, F::Bit, 2048),    // B SB
        table_device(0x16, F::Bit, 8192),     table_device(0x17, F::Bit, 8192),    // DX DY
        table_device(0x20, F::Word, 12288),   table_device(0x21, F::Word, 2048),   // D SD
        table_device(0x22, F::Word, 5),                                            // FD
        table_device(0x23, F::BufferMemory, kNoRange),                             // G
        table_device(0x27, F::FileRegister, 32768),                                // R
        table_device(0x28, F::FileRegister, kNoRange),                             // ZR
        table_device(0x2C, F::Word, 524288),                                       // RD
        table_device(0x2E, F::BufferMemory, kNoRange),                             // HG
        table_device(0x30, F::Word, 8192),    table_device(0x31, F::Word, 2048),   // W SW
        table_device(0x3F, F::Word, kNoRange),                                     // Q
        table_device(0x40, F::Bit, 2048),     table_device(0x41, F::Bit, 2048),    // TC TS
        table_device(0x42, F::CurrentValue, 2048),                                 // TN
        table_device(0x44, F::Bit, 1024),     table_device(0x45, F::Bit, 1024),    // CC CS
        table_device(0x46, F::CurrentValue, 1024),                                 // CN
        table_device(0x48, F::Bit, 1024),     table_device(0x49, F::Bit, 1024),    // STC STS
        table_device(0x4A, F::CurrentValue, 1024),                                 // STN
        table_device(0x50, F::Bit, 1024),     table_device(0x51, F::Bit, 1024),    // LTC LTS
        table_device(0x52, F::LongCurrentValue, 1024),                             // LTN
        table_device(0x54, F::Bit, 1024),     table_device(0x55, F::Bit, 1024),    // LCC LCS
        table_device(0x56, F::LongCurrentValue, 1024),                             // LCN
        table_device(0x58, F::Bit, 1024),     table_device(0x59, F::Bit, 1024),    // LSTC LSTS
        table_device(0x5A, F::LongCurrentValue, 1024),                             // LSTN
        table_device(0x60, F::Word, 20),                                           // Z
        table_device(0x62, F::LongIndex, 2),                                       // LZ
        table_device(0x72, F::Bit, 320),                                           // BL
        table_device(0xE3, F::Word, kNoRange),  table_device(0xE8, F::Word, kNoRange), // GV: UV:
        table_device(0xEA, F::Word, kNoRange),  table_device(0xEB, F::Word, kNoRange), // LV: LLV:
        Device{KX_CG_CODE_DECIMAL_CONSTANT, u"K", 10, F::Constant, 2, kNoRange},
        Device{KX_CG_CODE_HEX_CONSTANT, u"H", 16, F::Constant, 2, kNoRange},
    };
}();

// A qualifier: the module or network part written before a backslash.
struct Qualifier {
    std::uint8_t code;
    std::u16string_view name;
    std::uint8_t radix;
    std::array<std::uint8_t, 6> devices; // the device codes allowed after it; 0 pads
    constexpr bool admits(std::uint8_t device_code) const {
        return device_code != 0 &&
               std::find(devices.begin(), devices.end(), device_code) != devices.end();
    }
};

// Qualifier numbers stay below 0x1000: the plug-in builds the address word of a
// U or J text from ExtNumber >> 12, which is then 0.
inline constexpr std::uint32_t kMaxQualifierNumber = 0xFFF;

namespace detail {
constexpr Qualifier table_qualifier(std::uint8_t code, std::array<std::uint8_t, 6> devices) {
    const DeviceName* row = find_device_name(code);
    return {code, row->name_view(), static_cast<std::uint8_t>(row->radix), devices};
}
}  // namespace detail

// Module access U<hex>\, network access J<dec>\, SFC block BL<dec>\. Their
// device sets are disjoint, so a qualifier written without its number can be
// told from the device alone.
inline constexpr std::array kQualifiers{
    detail::table_qualifier(0xD0, {0x23, 0x2E}),                         // U: G HG
    detail::table_qualifier(0xD1, {0x10, 0x11, 0x14, 0x30, 0x15, 0x31}), // J: X Y B W SB SW
    detail::table_qualifier(0xD2, {0x08}),                               // BL: S
};

namespace detail {
static_assert(kDevices.size() < kNoIndex);
inline constexpr auto kDeviceIndexByCode = index_by_code(kDevices, [](const Device& d) { return d.code; });
}  // namespace detail

constexpr const Device* device_by_code(std::uint8_t code) {
    const std::uint8_t index = detail::kDeviceIndexByCode[code];
    return index == kNoIndex ? nullptr : &kDevices[index];
}

constexpr const Qualifier* qualifier_by_code(std::uint8_t code) {
    for (const Qualifier& qualifier : kQualifiers)
        if (qualifier.code == code) return &qualifier;
    return nullptr;
}

constexpr const Qualifier* qualifier_admitting(std::uint8_t device_code) {
    for (const Qualifier& qualifier : kQualifiers)
        if (qualifier.admits(device_code)) return &qualifier;
    return nullptr;
}

namespace detail {
// Device names are at most 4 units: the first 4 units of a text, 16 bits
// each, compared against a name under a mask of its length.
inline constexpr std::size_t kLongestName = 4;
constexpr std::uint64_t packed_units(std::u16string_view text) {
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little &&
        text.size() >= kLongestName) {
        std::uint64_t packed = 0; // the same four units, in one load
        std::memcpy(&packed, text.data(), sizeof packed);
        return packed;
    }
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < text.size() && i < kLongestName; ++i)
        packed |= std::uint64_t{text[i]} << (16 * i);
    return packed;
}

struct NameKey {
    std::uint64_t units; // packed_units of the name
    std::uint64_t mask;  // the name's length in units
    std::uint8_t device; // index into kDevices
};

// The names grouped by first letter, each group longest first: the first
// name of its group that starts a text is the longest match.
struct NameIndex {
    std::array<NameKey, kDevices.size()> keys{};
    std::array<std::uint8_t, 27> group_start{}; // per letter A to Z, then the end
};

inline constexpr NameIndex kNameIndex = [] {
    NameIndex index;
    std::size_t next = 0;
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        index.group_start[letter - u'A'] = static_cast<std::uint8_t>(next);
        for (std::size_t length = kLongestName; length > 0; --length) {
            for (std::size_t i = 0; i < kDevices.size(); ++i) {
                const std::u16string_view name = kDevices[i].name;
                if (name.size() != length || name[0] != letter) continue;
                const std::uint64_t mask = length == kLongestName ? ~std::uint64_t{0}
                                                                  : (std::uint64_t{1} << (16 * length)) - 1;
                index.keys[next++] = {packed_units(name), mask, static_cast<std::uint8_t>(i)};
            }
        }
    }
    index.group_start[26] = static_cast<std::uint8_t>(next);
    return index;
}();
static_assert(kNameIndex.group_start[26] == kDevices.size(),
              "every name is 1 to 4 units and begins with a letter A to Z");
}  // namespace detail

// The device whose name is the longest prefix of text (upper case); null if none.
constexpr const Device* device_at_start(std::u16string_view text) {
    if (text.empty() || text[0] < u'A' || text[0] > u'Z') return nullptr;
    const std::uint64_t start = detail::packed_units(text);
    const std::size_t letter = text[0] - u'A';
    for (std::size_t k = detail::kNameIndex.group_start[letter]; k < detail::kNameIndex.group_start[letter + 1]; ++k) {
        const detail::NameKey& key = detail::kNameIndex.keys[k];
        if ((start & key.mask) == key.units) return &kDevices[key.device];
    }
    return nullptr;
}

// Every row of the device name table is a device or a qualifier here.
static_assert([] {
    for (const DeviceName& row : kDeviceNameTable) {
        const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
        if (code == 0) break;
        // (codes compared, not pointers: GCC's sanitizers make null tests non-constant)
        const auto same_code = [code](const auto& entry) { return entry.code == code; };
        if (std::none_of(kDevices.begin(), kDevices.end(), same_code) &&
            std::none_of(kQualifiers.begin(), kQualifiers.end(), same_code))
            return false;
    }
    return true;
}());

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DEVICE_CATALOG_HPP
