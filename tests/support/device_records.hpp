// Device records in tests: compared byte for byte, printed field by field,
// and built either by position or with the fields named:
// edev(0x20, 0, 100) and edev({.DeviceCode = 0x20, .DeviceNumber = 100}) are
// the same record; every field not given is 0.
#ifndef KX_TESTS_SUPPORT_DEVICE_RECORDS_HPP
#define KX_TESTS_SUPPORT_DEVICE_RECORDS_HPP

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "kxdevcode.h"

// Compares the whole object, fields the tests do not name and any padding included. The operators
// and PrintTo stand outside kx::test, beside the record types, so that argument-dependent lookup
// finds them from a test framework's own namespace.
inline bool operator==(const EDevCode& a, const EDevCode& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool operator==(const DevCode& a, const DevCode& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// GoogleTest calls a function of this name to show a value in a failure message. edev(0x20, 0,
// 100) prints as {0x20, 0x00, 100, 0x0, flags 0x0000, word 0, extra 0x00, byte 0}. With the field
// widths of EDevFields the longest text has 84 characters, so the buffer holds it.
inline void PrintTo(const EDevCode& r, std::ostream* os) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "{0x%02X, 0x%02X, %u, 0x%X, flags 0x%04X, word %u, extra 0x%02X, byte %u}",
                  r.DeviceCode, r.ExtDeviceCode, static_cast<unsigned>(r.DeviceNumber),
                  static_cast<unsigned>(r.ExtNumber), unsigned{r.Flags}, unsigned{r.ExtraWord},
                  unsigned{r.ExtraFlags}, unsigned{r.ExtraByte});
    *os << text;
}

inline void PrintTo(const DevCode& r, std::ostream* os) {
    char text[64];
    std::snprintf(text, sizeof text, "{0x%02X, 0x%02X, %u, 0x%X}", r.DeviceCode, r.ExtDeviceCode,
                  static_cast<unsigned>(r.DeviceNumber), static_cast<unsigned>(r.ExtNumber));
    *os << text;
}

namespace kx::test {

// Designated initializers must follow the order of declaration, so moving a field here can stop
// callers from compiling.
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

// Takes no ExtraFlags, which stays 0: the seventh argument is ExtraByte, and a record with
// ExtraFlags needs the named form. Three arguments are the minimum, so a single braced list
// selects the other overload.
constexpr EDevCode edev(std::uint8_t device_code, std::uint8_t ext_device_code,
                        std::uint32_t device_number, std::uint32_t ext_number = 0,
                        std::uint16_t flags = 0, std::uint16_t extra_word = 0,
                        std::uint8_t extra_byte = 0) {
    return edev(EDevFields{.DeviceCode = device_code,
                           .ExtDeviceCode = ext_device_code,
                           .DeviceNumber = device_number,
                           .ExtNumber = ext_number,
                           .Flags = flags,
                           .ExtraWord = extra_word,
                           .ExtraByte = extra_byte});
}

// Unlike edev, this has no defaults: all four fields must be given.
constexpr DevCode dev(std::uint8_t device_code, std::uint8_t ext_device_code,
                      std::uint32_t device_number, std::uint32_t ext_number) {
    DevCode r{};
    r.DeviceCode = device_code;
    r.ExtDeviceCode = ext_device_code;
    r.DeviceNumber = device_number;
    r.ExtNumber = ext_number;
    return r;
}

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_DEVICE_RECORDS_HPP
