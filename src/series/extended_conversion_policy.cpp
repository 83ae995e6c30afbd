/*
 * Picks how a point count is measured against a device's range, from access size, policy row and
 * device code.
 */
#include "series/extended_conversion_policy.hpp"

namespace kx::series {

PointCountRule point_count_rule_of(const ExtendedConversionPolicy& policy,
                                   std::uint32_t access_size, std::uint8_t code) noexcept {
    if (access_size == 1) {
        return policy.bit_count == PointCountUnit::Words ? PointCountRule::BitWords
                                                         : PointCountRule::Plain;
    }
    // Reached only for sizes other than 1, so a bit device never counts in fours.
    if (policy.fd_counts_fours && code == device_code::kFD) {
        return PointCountRule::FourPerNumber;
    }
    return PointCountRule::Plain;
}

}  // namespace kx::series
