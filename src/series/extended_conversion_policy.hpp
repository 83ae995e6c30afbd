// What sets the six extended conversions apart: one row of data per
// conversion, read by the one sequence of steps in extended_conversion.cpp.
#ifndef KX_SERIES_EXTENDED_CONVERSION_POLICY_HPP
#define KX_SERIES_EXTENDED_CONVERSION_POLICY_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "kxdevcode.h"
#include "series/communication_cpu_va.hpp"
#include "series/extended_device_codes.hpp"
#include "series/point_count_check.hpp"
#include "series/rules_shared_with_tools.hpp"

namespace kx::series {

// How a number prefix enters the record.
enum class PrefixRule {
    WithPrefixFlag,  // only with KX_EDEV_FLAG_PREFIX: ExtNumber := prefix; 0x00/0xD3 only
    Always,          // whenever a prefix is given: ExtNumber := prefix; 0x00/0xD3 only
    Halves,          // low 16 bits into the halves of ExtNumber; nothing rejected
};

struct ExtendedConversionPolicy {
    bool screens;               // rejects ExtraFlags, other Flags bits, LTC/LTS/LSTC/LSTS
    KindQuery kind_query;
    bool bit_on_word_boundary;  // kind 1 needs a DeviceNumber that is a multiple of 16
    bool checks_ranges;         // the range check and the point-count check
    PointCountUnit bit_count;   // how the point count of a bit device counts
    bool fd_counts_fours;       // FD counts four units to each device number
    PrefixRule prefix_rule;
    std::size_t record_bytes;   // written to the caller's buffer on success
};

inline constexpr std::size_t kCompactRecordBytes = sizeof(DevCode);
inline constexpr std::size_t kWholeRecordBytes = sizeof(EDevCode);

// One row per ExtendedConversion, in the enum's order. Without range checks
// the bit count and the FD rule go unused (there is no point-count check).
inline constexpr std::array<ExtendedConversionPolicy, 6> kExtendedConversionPolicies = {{
    // screens  kind query          on 16  ranges  bit count               FD x4  prefix                      bytes
    {true,  KindQuery::Kind,   true,  true,  PointCountUnit::Words,  true,  PrefixRule::WithPrefixFlag, kCompactRecordBytes},  // Kind
    {true,  KindQuery::Kind,   false, true,  PointCountUnit::Points, true,  PrefixRule::Always,         kCompactRecordBytes},  // KindEX
    {false, KindQuery::Detail, false, true,  PointCountUnit::Words,  false, PrefixRule::Halves,         kWholeRecordBytes},    // Detail
    {true,  KindQuery::Kind,   true,  false, PointCountUnit::Words,  true,  PrefixRule::WithPrefixFlag, kCompactRecordBytes},  // KindNoRangeCheck
    {true,  KindQuery::Kind,   false, false, PointCountUnit::Points, true,  PrefixRule::Always,         kCompactRecordBytes},  // KindNoRangeCheckEX
    {false, KindQuery::Detail, false, false, PointCountUnit::Words,  false, PrefixRule::Halves,         kWholeRecordBytes},    // DetailNoRangeCheck
}};

constexpr const ExtendedConversionPolicy& policy_of(ExtendedConversion conversion) {
    return kExtendedConversionPolicies[static_cast<std::size_t>(conversion)];
}

// The point-count rule for a device of the given access size and code.
// (In the header, as cut_point_count: every point-count check asks both.)
constexpr PointCountRule point_count_rule_of(const ExtendedConversionPolicy& policy,
                                             std::uint32_t access_size, std::uint8_t code) noexcept {
    if (access_size == 1) {
        return policy.bit_count == PointCountUnit::Words ? PointCountRule::BitWords
                                                         : PointCountRule::Plain;
    }
    if (policy.fd_counts_fours && code == device_code::kFD) {
        return PointCountRule::FourPerNumber;
    }
    return PointCountRule::Plain;
}

}  // namespace kx::series

#endif  // KX_SERIES_EXTENDED_CONVERSION_POLICY_HPP
