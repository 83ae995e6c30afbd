// The six extended conversions of the operation table (23 to 25, 28 to 30):
// the host's string read once, then the steps of extended_conversion.hpp.
#include <optional>

#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"
#include "series/extended_conversion.hpp"
#include "series/text_preprocessing.hpp"

using kx::series::ExtendedConversion;

namespace {

using namespace kx::series;

// An operation of the table: the host's string as its text. Flattened: the
// steps and their helpers become one function, so that a conversion is one
// call (the inliner's own limits would leave some of them calls, and which
// ones would change with every edit of this file).
template <ExtendedConversion conversion>
[[gnu::flatten]] std::uint32_t convert_host_text(KXCommunicationCPUVA& cpu, const kx_wstr* text,
                                                 void* record, std::int32_t* count,
                                                 std::uint32_t* access_size,
                                                 std::uint32_t* address_word) noexcept {
    if (text == nullptr) return KXCPU_BAD_DEVICE;
    GeneratorText placed;
    const std::optional<DeviceText> designation = read_device_text(*text, placed);
    if (!designation) return KXCPU_BAD_DEVICE;
    return convert_extended<conversion>(cpu, *designation, placed, record, count, access_size, address_word);
}

}  // namespace

// A bit device must start on a word boundary: DeviceNumber 32 passes, while 33 gives
// KXCPU_BAD_NUMBER before access_size is written. A prefix given without KX_EDEV_FLAG_PREFIX in
// the decoded record is ignored, not rejected.
std::uint32_t KXCommunicationCPUVA::EDeviceConvert(const kx_wstr* text, void* record,
                                                   std::int32_t* count, std::uint32_t* access_size,
                                                   std::uint32_t* address_word) noexcept {
    return convert_host_text<ExtendedConversion::Kind>(*this, text, record, count, access_size,
                                                      address_word);
}

// Bit devices may start at any number, so 33 passes here, and their count is checked in points. A
// given prefix is applied even without the flag, so an ExtDeviceCode other than 0x00 or 0xD3 then
// fails with KXCPU_BAD_DEVICE.
std::uint32_t KXCommunicationCPUVA::EDeviceConvertEX(const kx_wstr* text, void* record,
                                                     std::int32_t* count,
                                                     std::uint32_t* access_size,
                                                     std::uint32_t* address_word) noexcept {
    return convert_host_text<ExtendedConversion::KindEX>(*this, text, record, count, access_size,
                                                      address_word);
}

// The record buffer must hold a whole EDevCode, not just the compact form. Only the low 16 bits of
// a prefix are used: 0x12345 enters the halves as 0x2345.
std::uint32_t KXCommunicationCPUVA::EDeviceDetailConvert(const kx_wstr* text, void* record,
                                                         std::int32_t* count,
                                                         std::uint32_t* access_size,
                                                         std::uint32_t* address_word) noexcept {
    return convert_host_text<ExtendedConversion::Detail>(*this, text, record, count, access_size,
                                                      address_word);
}

// The word boundary rule for bit devices still holds. The count is not checked against the
// device's range, but preparing the text can still cut it for an extended file register.
std::uint32_t KXCommunicationCPUVA::EDeviceConvertNoRangeCheck(const kx_wstr* text, void* record,
                                                               std::int32_t* count,
                                                               std::uint32_t* access_size,
                                                               std::uint32_t* address_word) noexcept {
    return convert_host_text<ExtendedConversion::KindNoRangeCheck>(*this, text, record, count, access_size,
                                                      address_word);
}

// With neither the boundary rule nor a range check, the number of a bit device is not tested here;
// screening and the prefix rule can still reject the device.
std::uint32_t KXCommunicationCPUVA::EDeviceConvertNoRangeCheckEX(const kx_wstr* text, void* record,
                                                                 std::int32_t* count,
                                                                 std::uint32_t* access_size,
                                                                 std::uint32_t* address_word) noexcept {
    return convert_host_text<ExtendedConversion::KindNoRangeCheckEX>(*this, text, record, count, access_size,
                                                      address_word);
}

// A kind without an access size still fails, such as kind 5 with a code other than LTN, LSTN or
// LCN.
std::uint32_t KXCommunicationCPUVA::EDeviceDetailConvertNoRangeCheck(
    const kx_wstr* text, void* record, std::int32_t* count, std::uint32_t* access_size,
    std::uint32_t* address_word) noexcept {
    return convert_host_text<ExtendedConversion::DetailNoRangeCheck>(*this, text, record, count, access_size,
                                                      address_word);
}
