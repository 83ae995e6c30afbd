// EDevCode values written with the fields they set: edev({.DeviceCode = 0x20,
// .DeviceNumber = 100}); every field not named is 0.
#ifndef KX_TESTS_CONVERSIONS_EDEV_BUILDER_HPP
#define KX_TESTS_CONVERSIONS_EDEV_BUILDER_HPP

#include <cstdint>

#include "kxdevcode.h"

struct EDevFields {
    std::uint8_t DeviceCode = 0;
    std::uint8_t ExtDeviceCode = 0;
    std::uint32_t DeviceNumber = 0;
    std::uint32_t ExtNumber = 0;
    std::uint16_t Flags = 0;
    std::uint16_t ExtraWord = 0;
    std::uint8_t ExtraFlags = 0;
    std::uint8_t ExtraByte = 0;
};

constexpr EDevCode edev(const EDevFields& f) {
    EDevCode r{};
    r.DeviceCode = f.DeviceCode;
    r.ExtDeviceCode = f.ExtDeviceCode;
    r.DeviceNumber = f.DeviceNumber;
    r.ExtNumber = f.ExtNumber;
    r.Flags = f.Flags;
    r.ExtraWord = f.ExtraWord;
    r.ExtraFlags = f.ExtraFlags;
    r.ExtraByte = f.ExtraByte;
    return r;
}

#endif  // KX_TESTS_CONVERSIONS_EDEV_BUILDER_HPP
