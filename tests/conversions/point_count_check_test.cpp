// The point-count arithmetic on its own: widening, wrapping and the cut.
#include "series/point_count_check.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

using kx::series::cut_point_count;
using kx::series::PointCountRule;

// An extension of 1 takes this bound past the signed maximum. As an unsigned value the limit is
// then 2^63 and an end of 10 fits; read as signed it would be negative and the points would be
// cut.
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t k2To32 = std::int64_t{1} << 32;

struct Case {
    const char* name;
    PointCountRule rule;
    std::int32_t count;
    std::uint32_t address_word;
    std::int64_t bound;
    std::int64_t extension;
    std::optional<std::int32_t> cut;  // nullopt: the points fit
};

// Plain compares address plus count with bound plus extension: 90 + 38 equals 100 + 28 and fits,
// while 90 + 50 is cut to 100 - 90 = 10. BitWords counts 16 points to a word, so 40 + 16 passes 23
// and the cut is -17 / 16 = -1, where rounding down would give -2. FourPerNumber multiplies
// address and bound by four: 40 + 9 passes 48, which leaves (12 - 10) * 4 = 8.
const Case kCases[] = {
    {"end equal to the limit fits", PointCountRule::Plain, 10, 100, 110, 0, std::nullopt},
    {"one past the limit is cut", PointCountRule::Plain, 11, 100, 110, 0, 10},
    {"the extension raises the limit", PointCountRule::Plain, 38, 90, 100, 28, std::nullopt},
    {"the cut ignores the extension", PointCountRule::Plain, 50, 90, 100, 28, 10},
    {"a negative end lies above every limit", PointCountRule::Plain, -1000, 100, 200, 0, 100},
    {"a small negative count can fit", PointCountRule::Plain, -2, 100, 98, 0, std::nullopt},
    {"the address word widens with its sign", PointCountRule::Plain, 20, 0xFFFFFFF0u, 10, 0,
     std::nullopt},
    {"the cut is taken modulo 2^32", PointCountRule::Plain, 1, 20, 10, 0, -10},
    {"the cut uses the low 32 bits of the bound", PointCountRule::Plain, 10, 0, k2To32 + 5, -k2To32,
     5},
    {"a wrapped limit compares unsigned", PointCountRule::Plain, 10, 0, kMax64, 1, std::nullopt},
    {"an all-ones limit takes every end", PointCountRule::Plain, -5, 0, -1, 0, std::nullopt},
    {"bit words: end equal to the limit fits", PointCountRule::BitWords, 2, 32, 64, 0,
     std::nullopt},
    {"bit words: the cut counts words", PointCountRule::BitWords, 3, 32, 64, 0, 2},
    {"bit words: the cut rounds toward zero", PointCountRule::BitWords, 1, 40, 23, 0, -1},
    // M7952 of 8192 points: 240 points are 15 words, not 16.
    {"bit words: sixteen points to a word", PointCountRule::BitWords, 100, 7952, 8192, 0, 15},
    {"FD: end equal to four bounds fits", PointCountRule::FourPerNumber, 8, 10, 12, 0,
     std::nullopt},
    {"FD: the cut counts four to a number", PointCountRule::FourPerNumber, 9, 10, 12, 0, 8},
    {"FD: the extension does not enter the limit", PointCountRule::FourPerNumber, 9, 10, 12, 100,
     8},
    {"FD: four bounds wrap in 64 bits", PointCountRule::FourPerNumber, 1, 0,
     std::int64_t{1} << 62, 0, 0},
};

TEST(PointCountCheck, CutsAsTheArithmeticSays) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // An empty result equals only an empty expectation, so a cut to 0, as in the row where
        // four times 2^62 wraps to 0, is told apart from points that fit.
        EXPECT_EQ(cut_point_count(c.rule, c.count, c.address_word, c.bound, c.extension), c.cut);
    }
}

}  // namespace
