// Parameter items as 16-bit words: an item starts with its length in words
// (32-bit, low word first, the three header words included) and its
// identifier. The block of DeviceCheckTableMake2 is a 32-bit word count, then
// the items.
#ifndef KX_TESTS_SUPPORT_PARAMETER_ITEMS_HPP
#define KX_TESTS_SUPPORT_PARAMETER_ITEMS_HPP

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "kxcodegen_reference.h"

namespace kx::test {

using Words = std::vector<std::uint16_t>;

inline void append_32(Words& words, std::uint32_t value) {
    words.push_back(static_cast<std::uint16_t>(value));
    words.push_back(static_cast<std::uint16_t>(value >> 16));
}

// An item's header alone.
inline void append_header(Words& words, std::uint32_t length, std::uint16_t identifier) {
    append_32(words, length);
    words.push_back(identifier);
}

// One entry of a device points item: a device code and its point count
// (KX_CG_POINTS_NO_RANGE: no range).
struct DevicePoints {
    std::uint8_t device_code;
    std::uint32_t points;
};

inline Words device_points_item(std::initializer_list<DevicePoints> entries,
                                std::uint16_t identifier = KX_CG_ITEM_DEVICE_POINTS) {
    Words words;
    append_header(words, static_cast<std::uint32_t>(3 + 3 * entries.size()), identifier);
    for (const DevicePoints& entry : entries) {
        words.push_back(entry.device_code);
        append_32(words, entry.points);
    }
    return words;
}

// The block of DeviceCheckTableMake2 that holds these items.
inline Words counted_block(const Words& items) {
    Words block;
    append_32(block, static_cast<std::uint32_t>(items.size()));
    block.insert(block.end(), items.begin(), items.end());
    return block;
}

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_PARAMETER_ITEMS_HPP
