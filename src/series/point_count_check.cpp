/*
 * Compares the end of a run of points with the end of the range and gives a smaller count only
 * when the run goes beyond it; each rule fills the same end, limit and cut, so one comparison
 * serves them all.
 */
#include "series/point_count_check.hpp"

namespace kx::series {

std::optional<std::int32_t> cut_point_count(PointCountRule rule, std::int32_t count,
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
        // The division is signed and drops a partial word. With bound 100 and address 20, room is
        // 80 and cut is 5 words; a count of 6 ends at 116 and is cut.
        cut = static_cast<std::uint32_t>(static_cast<std::int32_t>(room) / 16);
        break;
    case PointCountRule::FourPerNumber:
        end = 4 * a + c;
        limit = 4 * b;
        // Bound 10 and address 8 leave 2 numbers, so 8 units.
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
