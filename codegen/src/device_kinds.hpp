// Kinds of a device record, as the plug-in turns them into access sizes.
//
//   kind  family                                  access size  detail (radix 10 / 16)
//   1     bit devices                             1            2 / 6
//   2     word devices, constants up to 0xFFFF    2            3 / 6
//   3     buffer memory G HG, file registers R ZR 2            3 (G HG), 5 (R ZR)
//   4     current values TN CN STN                2            3
//   5     long current values LTN LSTN, LCN       4, 3         4
//   6     long index LZ                           3            4
//   7     constants above 0xFFFF                  3            3 / 6
//   9     a bit of a word (detail kind only)      2            that of the word device
//
// They read DeviceCode, Flags and (for constants) DeviceNumber only, so a
// record holding nothing but DeviceCode gets its device's answer.
#ifndef KX_CODEGEN_DEVICE_KINDS_HPP
#define KX_CODEGEN_DEVICE_KINDS_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "device_catalog.hpp"
#include "kxcodegen_reference.h"
#include "kxdevcode.h"

namespace kx::codegen {

struct DetailKind {
    std::int16_t kind = 0;
    std::int16_t detail = 0;
};

// (In the header: each conversion asks one of these.)
namespace detail {
inline constexpr std::int16_t kBitOfWordKind = 9;

constexpr bool is_wide_constant(const Device& device, std::uint32_t number) {
    return device.family == Family::Constant && number > 0xFFFF;
}

constexpr DetailKind family_kind(const Device& device, std::uint32_t number) {
    std::int16_t kind = 2;
    std::int16_t detail = 3;
    switch (device.family) {
    case Family::Bit: kind = 1; detail = 2; break;
    case Family::Word: break;
    case Family::BufferMemory: kind = 3; break;
    case Family::FileRegister: kind = 3; detail = 5; break;
    case Family::CurrentValue: kind = 4; break;
    case Family::LongCurrentValue: kind = 5; detail = 4; break;
    case Family::LongIndex: kind = 6; detail = 4; break;
    case Family::Constant: kind = is_wide_constant(device, number) ? 7 : 2; break;
    }
    if (device.radix == 16) detail = 6;
    return {kind, detail};
}

// family_kind of each device of kDevices, by its index; a constant's kind
// depends on its number and is not taken from here.
inline constexpr auto kDeviceKinds = [] {
    std::array<DetailKind, kDevices.size()> kinds{};
    for (std::size_t i = 0; i < kDevices.size(); ++i) kinds[i] = family_kind(kDevices[i], 0);
    return kinds;
}();
}  // namespace detail

// CheckEDeviceKindDetail: 0, or KX_CG_BAD_RECORD.
constexpr std::uint32_t detail_kind_of(const EDevCode& record, DetailKind& answer) {
    answer = {};
    const std::uint8_t index = detail::kDeviceIndexByCode[record.DeviceCode];
    if (index == kNoIndex) return KX_CG_BAD_RECORD;
    const Device& device = kDevices[index];
    const bool bit_of_word = record.Flags & KX_CG_FLAG_BIT;
    if (bit_of_word && !device.takes_bit_suffix()) return KX_CG_BAD_RECORD;
    answer = device.family == Family::Constant ? detail::family_kind(device, record.DeviceNumber)
                                               : detail::kDeviceKinds[index];
    if (bit_of_word) answer.kind = detail::kBitOfWordKind;
    return 0;
}

// CheckEDeviceKind: the kind 1 to 8; KX_CG_NO_KIND for a bit of a word.
constexpr std::uint32_t kind_of(const EDevCode& record, std::int16_t& kind) {
    kind = 0;
    DetailKind answer;
    if (const std::uint32_t r = detail_kind_of(record, answer)) return r;
    if (answer.kind == detail::kBitOfWordKind) return KX_CG_NO_KIND;
    kind = answer.kind;
    return 0;
}

// CheckDeviceKind: the access size class (1 to 4) of the device; 0 with
// KX_CG_BAD_RECORD when the record names no device.
constexpr std::uint32_t size_class_of(const DevCode& record, std::uint32_t& size) {
    size = 0;
    const Device* device = device_by_code(record.DeviceCode);
    if (!device) return KX_CG_BAD_RECORD;
    size = detail::is_wide_constant(*device, record.DeviceNumber) ? 3 : device->size;
    return 0;
}

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DEVICE_KINDS_HPP
