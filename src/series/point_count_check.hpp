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
// 32-bit arithmetic (the extension does not enter it). (In the header: the
// conversions inline it.)
constexpr std::optional<std::int32_t> cut_point_count(PointCountRule rule, std::int32_t count,
                                                      std::uint32_t address_word, std::int64_t bound,
                                                      std::int64_t extension) noexcept {
    // Unsigned 64-bit arithmetic wraps where signed would overflow.
    const auto c = static_cast<std::uint64_t>(static_cast<std::int64_t>(count));
    const auto a = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(static_cast<std::int32_t>(address_word)));
    const auto b = static_cast<std::uint64_t>(bound);
    const auto e = static_cast<std::uint64_t>(extension);
    const std::uint32_t room = static_cast<std::uint32_t>(b) - address_word;

    std::uint64_t end = 0;
    std::uint64_t limit = 0;
    std::uint32_t cut = 0;
    switch (rule) {
    case PointCountRule::BitWords:
        end = 16 * c + a;
        limit = b + e;
        cut = static_cast<std::uint32_t>(static_cast<std::int32_t>(room) / 16);
        break;
    case PointCountRule::FourPerNumber:
        end = 4 * a + c;
        limit = 4 * b;
        cut = room * 4u;
        break;
    case PointCountRule::Plain:
        end = a + c;
        limit = b + e;
        cut = room;
        break;
    }
    if (end > limit) return static_cast<std::int32_t>(cut);
    return std::nullopt;
}

}  // namespace kx::series

#endif  // KX_SERIES_POINT_COUNT_CHECK_HPP
