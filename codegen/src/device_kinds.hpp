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

#include <cstdint>

#include "kxdevcode.h"

namespace kx::codegen {

struct DetailKind {
    std::int16_t kind = 0;
    std::int16_t detail = 0;
};

// CheckEDeviceKindDetail: 0, or KX_CG_BAD_RECORD.
std::uint32_t detail_kind_of(const EDevCode& record, DetailKind& answer);
// CheckEDeviceKind: the kind 1 to 8; KX_CG_NO_KIND for a bit of a word.
std::uint32_t kind_of(const EDevCode& record, std::int16_t& kind);
// CheckDeviceKind: the access size class (1 to 4) of the device; 0 with
// KX_CG_BAD_RECORD when the record names no device.
std::uint32_t size_class_of(const DevCode& record, std::uint32_t& size);

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DEVICE_KINDS_HPP
