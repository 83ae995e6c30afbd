// Parameter items as a host lays them out, in heap memory of exactly their
// size, so that the sanitizer build catches any read past the block.
#ifndef KX_TESTS_SERIES_TABLES_HOST_BLOCK_HPP
#define KX_TESTS_SERIES_TABLES_HOST_BLOCK_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "support/parameter_items.hpp"

namespace kxtest {

using kx::test::append_header;
using kx::test::Words;

// A whole item: header and length - 3 data words that differ between items.
inline void append_item(Words& words, std::uint16_t identifier, std::uint32_t length = 4) {
    const auto start = static_cast<std::uint16_t>(words.size());
    append_header(words, length, identifier);
    for (std::uint32_t i = 3; i < length; ++i)
        words.push_back(static_cast<std::uint16_t>(0xD000 + start + i));
}

// The length of the item that starts at word offset.
inline std::uint32_t length_at(const Words& words, std::size_t offset) {
    return words[offset] | std::uint32_t{words[offset + 1]} << 16;
}

// The device check table built from the items at these word offsets: each
// item whole, then FF FF FF FF.
inline std::vector<std::uint8_t> table_of(const Words& words, const std::vector<std::size_t>& offsets) {
    std::vector<std::uint8_t> table;
    for (std::size_t offset : offsets) {
        const auto* first = reinterpret_cast<const std::uint8_t*>(words.data() + offset);
        table.insert(table.end(), first, first + 2 * length_at(words, offset));
    }
    table.insert(table.end(), 4, 0xFF);
    return table;
}

// The item words at these offsets, as the fake generator logs them.
inline std::vector<Words> items_at(const Words& words, const std::vector<std::size_t>& offsets) {
    std::vector<Words> items;
    for (std::size_t offset : offsets) {
        const auto first = words.begin() + static_cast<std::ptrdiff_t>(offset);
        items.emplace_back(first, first + length_at(words, offset));
    }
    return items;
}

// A copy of some bytes in a heap block of exactly that size.
class HostBlock {
public:
    HostBlock(const void* data, std::size_t bytes)
        : bytes_(std::make_unique<std::uint8_t[]>(bytes)), size_(bytes) {
        if (bytes != 0) std::memcpy(bytes_.get(), data, bytes);
    }
    // The items alone (ParameterBlockSet, DeviceItemExtract), cut to a number of
    // bytes when given.
    static HostBlock items(const Words& words) { return HostBlock(words.data(), 2 * words.size()); }
    static HostBlock items(const Words& words, std::size_t bytes) {
        return HostBlock(words.data(), std::min(bytes, 2 * words.size()));
    }
    // The block of DeviceCheckTableMake2: the 32-bit word count, then the items.
    static HostBlock counted(const Words& words) { return items(kx::test::counted_block(words)); }

    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::uint32_t words() const { return static_cast<std::uint32_t>(size_ / 2); }
    // The address of word n of the items (after the count in a counted block).
    const void* word(std::size_t n, bool counted = false) const {
        return bytes_.get() + 2 * n + (counted ? 4 : 0);
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
};

}  // namespace kxtest

#endif  // KX_TESTS_SERIES_TABLES_HOST_BLOCK_HPP
