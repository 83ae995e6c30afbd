// Device codes with a fixed role in the extended conversions (DeviceCode of
// an EDevCode, in the code space of the device name table).
#ifndef KX_SERIES_EXTENDED_DEVICE_CODES_HPP
#define KX_SERIES_EXTENDED_DEVICE_CODES_HPP

#include <cstdint>

namespace kx::series::device_code {

// FD: four units to each device number in the point-count check of the
// range-checked kind conversions.
inline constexpr std::uint8_t kFD = 0x22;

// LTC, LTS, LSTC, LSTS: rejected by the kind conversions' screening.
inline constexpr std::uint8_t kLTC = 0x50;
inline constexpr std::uint8_t kLTS = 0x51;
inline constexpr std::uint8_t kLSTC = 0x58;
inline constexpr std::uint8_t kLSTS = 0x59;

// Kind 5 devices: LTN and LSTN are accessed as size 4, LCN as size 3.
inline constexpr std::uint8_t kLTN = 0x52;
inline constexpr std::uint8_t kLSTN = 0x5A;
inline constexpr std::uint8_t kLCN = 0x56;

}  // namespace kx::series::device_code

#endif  // KX_SERIES_EXTENDED_DEVICE_CODES_HPP
