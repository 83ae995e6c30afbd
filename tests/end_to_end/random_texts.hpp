// Random device texts from a fixed seed: mostly designations assembled from
// the grammar's pieces (number prefixes, qualifiers, device names, numbers,
// suffixes) and then damaged, the rest a soup of those pieces and of junk
// (blanks, signs, TABs, NULs, non-ASCII letters and digits, lone surrogates).
// Some texts run past the 100 units of the library's buffer.
#ifndef KX_TESTS_END_TO_END_RANDOM_TEXTS_HPP
#define KX_TESTS_END_TO_END_RANDOM_TEXTS_HPP

#include <cstdint>
#include <random>
#include <string>

namespace kx::end_to_end::test {

class RandomTexts {
public:
    explicit RandomTexts(std::uint32_t seed) : rng_(seed) {}

    std::u16string next_text();
    // A point count: mostly none (-1), else one near a range's end or any value.
    std::int32_t next_points();

private:
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
    bool chance(std::uint32_t percent) { return below(100) < percent; }

    std::u16string designation();
    std::u16string soup();
    std::u16string digits(std::uint32_t radix, std::size_t count);
    char16_t junk();
    void damage(std::u16string& text);

    std::mt19937 rng_;  // the same sequence on every platform
};

}  // namespace kx::end_to_end::test

#endif  // KX_TESTS_END_TO_END_RANDOM_TEXTS_HPP
