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

namespace kx::series {

// Which entry point gives the kind, and so which kinds are known.
enum class KindQuery {
    Kind,    // CheckEDeviceKind: kinds 1 to 8
    Detail,  // CheckEDeviceKindDetail: kinds 1 to 10
};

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

namespace detail {
// Access sizes by kind; kKindFive is decided by the device code.
inline constexpr std::uint32_t kKindFive = 5;
inline constexpr std::array<std::uint32_t, 11> kAccessSizeByKind = {
    0,          // no kind 0
    1,          // 1: bit device
    2, 2, 2,    // 2, 3, 4
    kKindFive,  // 5
    3, 3,       // 6, 7
    4,          // 8
    2,          // 9 (detail kinds only)
    3,          // 10 (detail kinds only)
};

constexpr std::int16_t highest_kind(KindQuery query) { return query == KindQuery::Kind ? 8 : 10; }

constexpr std::uint32_t kind_five_access_size(std::uint8_t code) noexcept {
    switch (code) {
    case device_code::kLTN:
    case device_code::kLSTN:
        return 4;
    case device_code::kLCN:
        return 3;
    default:
        return 0;
    }
}
}  // namespace detail

// The access size of a device of the given kind (1 bit device; 2, 3 or 4),
// or 0 when the kind query does not know the kind or kind 5 comes with a
// DeviceCode other than LTN, LSTN, LCN. (In the header: every conversion
// asks it.)
constexpr std::uint32_t access_size_of(KindQuery query, std::int16_t kind, std::uint8_t code) noexcept {
    if (kind < 1 || kind > detail::highest_kind(query)) return 0;
    const std::uint32_t size = detail::kAccessSizeByKind[static_cast<std::size_t>(kind)];
    return size == detail::kKindFive ? detail::kind_five_access_size(code) : size;
}

// Whether the screening of the kind conversions lets the record through.
constexpr bool passes_screening(const EDevCode& record) noexcept {
    if (record.ExtraFlags != 0) return false;
    if ((record.Flags & ~KX_EDEV_FLAG_PREFIX) != 0) return false;
    switch (record.DeviceCode) {
    case device_code::kLTC:
    case device_code::kLTS:
    case device_code::kLSTC:
    case device_code::kLSTS:
        return false;
    default:
        return true;
    }
}

// The point-count rule for a device of the given access size and code.
PointCountRule point_count_rule_of(const ExtendedConversionPolicy& policy,
                                   std::uint32_t access_size, std::uint8_t code) noexcept;

}  // namespace kx::series

#endif  // KX_SERIES_EXTENDED_CONVERSION_POLICY_HPP
