// Whether the points a caller asks for fit in a device's range, and the
// count that fits when they do not.
#ifndef KX_SERIES_POINT_COUNT_CHECK_HPP
#define KX_SERIES_POINT_COUNT_CHECK_HPP

#include <cstdint>
#include <optional>

namespace kx::series {

// What one unit of a bit device's point count stands for.
enum class PointCountUnit {
    Words,   // a word of 16 points
    Points,  // one point
};

enum class PointCountRule {
    BitWords,       // bit device counted in words: end 16c + a, cut (bound - a) / 16
    FourPerNumber,  // four units to each device number: end 4a + c, limit 4 * bound
    Plain,          // end a + c, cut bound - a
};

// The count that fits when `count` points from `address_word` on run past the
// range given by bound and extension; nullopt when they fit.
//
// Count and address word are widened to 64 bits with their sign; end and limit
// wrap in 64 bits and compare unsigned, so a negative end lies above every
// limit. The cut count is worked out from the low 32 bits of the bound in
// 32-bit arithmetic (the extension does not enter it).
std::optional<std::int32_t> cut_point_count(PointCountRule rule, std::int32_t count,
                                            std::uint32_t address_word, std::int64_t bound,
                                            std::int64_t extension) noexcept;

}  // namespace kx::series

#endif  // KX_SERIES_POINT_COUNT_CHECK_HPP
