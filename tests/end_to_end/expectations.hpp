// Tables of cases and the loops that run them: a case names a text, the
// routes (or check-converts) it applies to and what the host must get back.
#ifndef KX_TESTS_END_TO_END_EXPECTATIONS_HPP
#define KX_TESTS_END_TO_END_EXPECTATIONS_HPP

#include <cstdint>
#include <span>
#include <string_view>

#include "host_calls.hpp"

namespace kx::end_to_end::test {

// The results the tables expect most.
inline constexpr std::uint32_t kOk = KXCPU_OK;
inline constexpr std::uint32_t kBadDevice = KXCPU_BAD_DEVICE;
inline constexpr std::uint32_t kBadNumber = KXCPU_BAD_NUMBER;
inline constexpr std::uint32_t kBadBlock = KXCPU_BAD_BLOCK;
inline constexpr std::uint32_t kCut = KXCPU_POINTS_CUT;

// A conversion without point count. On success the host's buffer holds record
// as the route writes it; on failure nothing but what the result allows.
struct ConversionCase {
    std::u16string_view text;
    Routes routes;
    std::uint32_t result;
    EDevCode record{};
    std::uint32_t access_size = 0;
    std::uint32_t address_word = 0;
};
void expect_conversions(void* cpu, std::span<const ConversionCase> cases);

// A conversion with a point count: on success and on 0x1802005 the count the
// host gets back.
struct PointCountCase {
    std::u16string_view text;
    Routes routes;
    std::int32_t points;
    std::uint32_t result;
    std::int32_t points_back;
};
void expect_point_counts(void* cpu, std::span<const PointCountCase> cases);

struct CheckCase {
    std::u16string_view text;
    Checks checks;
    std::uint32_t detail_flag;
    std::uint32_t result;
    std::u16string_view result_text = {};
    std::uint32_t radix = 0;
    std::uint32_t access_size = 0;
    std::uint32_t address_word = 0;
};
void expect_check_converts(void* cpu, std::span<const CheckCase> cases);

}  // namespace kx::end_to_end::test

#endif  // KX_TESTS_END_TO_END_EXPECTATIONS_HPP
