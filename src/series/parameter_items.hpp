// The walk over the host's parameter items: 16-bit words, each item a 32-bit
// length in words (low word first, the length field included), a 16-bit
// identifier and its data.
#ifndef KX_SERIES_PARAMETER_ITEMS_HPP
#define KX_SERIES_PARAMETER_ITEMS_HPP

#include <cstdint>

#include "series/little_endian.hpp"

namespace kx::series {

inline constexpr std::uint32_t kItemHeaderWords = 3;  // length (2 words), identifier
inline constexpr std::uint32_t kEndOfItems = 0xFFFFFFFFu;

// The fifteen identifiers of the items that describe devices.
constexpr bool is_device_item_identifier(std::uint16_t identifier) noexcept {
    switch (identifier) {
    case 0x0307:
    case 0x3300:
    case 0x3400: case 0x3401: case 0x3402: case 0x3403: case 0x3405: case 0x340B: case 0x340D:
    case 0x3900:
    case 0x5A00: case 0x5A01: case 0x5A02: case 0x5A05: case 0x5A0B:
        return true;
    default:
        return false;
    }
}

// Calls visit(item, length) for each device item of the word_count words at
// items, in block order; item addresses the item's length field inside the
// block. A length of 0 or 0xFFFFFFFF ends the walk.
//
// Nothing outside the block is read and no item that runs past it is handed
// on: the walk ends at an item whose three header words do not fit, and at
// an item whose length carries it past word_count (that item is not
// visited, so every visited item lies wholly inside the block). Repeated
// identifiers are all visited.
template <class Visit>
void for_each_device_item(std::uint32_t word_count, const void* items, Visit&& visit) noexcept {
    if (items == nullptr) return;
    const auto* words = static_cast<const std::uint8_t*>(items);
    std::uint64_t position = 0;  // in words; 64 bits so that position + length cannot wrap
    while (position + kItemHeaderWords <= word_count) {
        const std::uint8_t* item = words + 2 * position;
        const std::uint32_t length = load_le32(item);
        if (length == 0 || length == kEndOfItems) return;
        const std::uint64_t end = position + length;
        if (end > word_count) return;
        if (is_device_item_identifier(load_le16(item + 4))) visit(item, length);
        position = end;
    }
}

}  // namespace kx::series

#endif  // KX_SERIES_PARAMETER_ITEMS_HPP
