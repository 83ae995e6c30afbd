// Reads of little-endian fields from memory the host or a code generator
// library hands over, which need not be aligned.
#ifndef KX_SERIES_LITTLE_ENDIAN_HPP
#define KX_SERIES_LITTLE_ENDIAN_HPP

#include <cstdint>

namespace kx::series {

inline std::uint16_t load_le16(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t load_le32(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(load_le16(p)) |
           static_cast<std::uint32_t>(load_le16(p + 2)) << 16;
}

}  // namespace kx::series

#endif  // KX_SERIES_LITTLE_ENDIAN_HPP
