/*
 * Builds the table of point counts, indexed by the 8-bit device code, that the range answers read.
 * Each load starts again from the catalogue defaults and then lays the entries of the items over
 * them, so nothing from an earlier load survives.
 */
#include "device_points.hpp"

#include <algorithm>
#include <cstddef>

#include "device_catalog.hpp"

namespace kx::codegen {
namespace {

// Items start on a 16-bit word and hold little-endian fields.
std::uint16_t word_at(const unsigned char* item, std::size_t word) {
    const unsigned char* p = item + 2 * word;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t long_at(const unsigned char* item, std::size_t word) {
    return word_at(item, word) | (std::uint32_t{word_at(item, word + 1)} << 16);
}

}  // namespace

DevicePoints::DevicePoints() { reset(); }

void DevicePoints::reset() {
    // Codes without a catalogue device keep kNoRange.
    points_.fill(kNoRange);
    for (const Device& device : kDevices) points_[device.code] = device.default_points;
}

void DevicePoints::load(const void* const* items, std::uint32_t count) {
    reset();
    if (!items) return;
    for (std::uint32_t n = 0; n < count; ++n)
        if (items[n]) apply_item(static_cast<const unsigned char*>(items[n]));
}

void DevicePoints::apply_item(const unsigned char* item) {
    constexpr std::size_t kHeaderWords = 3;
    constexpr std::size_t kEntryWords = 3;
    const std::uint32_t length = long_at(item, 0);
    // The length counts words, header included. Refusing less than 3 here keeps the unsigned
    // subtraction below from wrapping.
    if (word_at(item, 2) != KX_CG_ITEM_DEVICE_POINTS || length < kHeaderWords) return;
    // Length 10 gives (10 - 3) / 3 = 2 entries; the leftover word is ignored.
    const std::size_t entries =
        std::min<std::size_t>((length - kHeaderWords) / kEntryWords, KX_CG_MAX_POINT_ENTRIES);
    for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t at = kHeaderWords + e * kEntryWords;
        const auto code = static_cast<std::uint8_t>(word_at(item, at) & 0xFF);
        const Device* device = device_by_code(code);
        if (device && device->family != Family::Constant) points_[code] = long_at(item, at + 1);
    }
}

}  // namespace kx::codegen
