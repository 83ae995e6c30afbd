/*
 * Sorts device records into kinds and access sizes. A catalogue lookup by DeviceCode comes first
 * and refuses unknown codes. detail_kind_of then derives kind and detail from the family, kind_of
 * narrows that answer to the plain kind, and size_class_of starts from the catalogue's own size
 * instead.
 */
#include "device_kinds.hpp"

#include "device_catalog.hpp"

namespace kx::codegen {
namespace {

constexpr std::int16_t kBitOfWordKind = 9;

bool is_wide_constant(const Device& device, std::uint32_t number) {
    return device.family == Family::Constant && number > 0xFFFF;
}

DetailKind family_kind(const Device& device, std::uint32_t number) {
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
    // Stands after the switch so that radix 16 overrides the detail of whichever family was
    // chosen: a hexadecimal bit device goes from 1, 2 to 1, 6.
    if (device.radix == 16) detail = 6;
    return {kind, detail};
}

}  // namespace

std::uint32_t detail_kind_of(const EDevCode& record, DetailKind& answer) {
    answer = {};
    const Device* device = device_by_code(record.DeviceCode);
    if (!device) return KX_CG_BAD_RECORD;
    const bool bit_of_word = record.Flags & KX_CG_FLAG_BIT;
    if (bit_of_word && !device->takes_bit_suffix()) return KX_CG_BAD_RECORD;
    answer = family_kind(*device, record.DeviceNumber);
    // No family yields 9, so kind_of can recognise a bit of a word by this value alone.
    if (bit_of_word) answer.kind = kBitOfWordKind;
    return 0;
}

std::uint32_t kind_of(const EDevCode& record, std::int16_t& kind) {
    kind = 0;
    DetailKind answer;
    if (const std::uint32_t r = detail_kind_of(record, answer)) return r;
    if (answer.kind == kBitOfWordKind) return KX_CG_NO_KIND;
    kind = answer.kind;
    return 0;
}

std::uint32_t size_class_of(const DevCode& record, std::uint32_t& size) {
    size = 0;
    const Device* device = device_by_code(record.DeviceCode);
    if (!device) return KX_CG_BAD_RECORD;
    // Constant 65535 keeps the catalogue size; 65536 gets 3.
    size = is_wide_constant(*device, record.DeviceNumber) ? 3 : device->size;
    return 0;
}

}  // namespace kx::codegen
