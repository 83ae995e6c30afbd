#include "series/extended_conversion_policy.hpp"

#include "series/extended_device_codes.hpp"

namespace kx::series {

namespace {

// Access sizes by kind; kKindFive is decided by the device code.
constexpr std::uint32_t kKindFive = 5;
constexpr std::array<std::uint32_t, 11> kAccessSizeByKind = {
    0,          // no kind 0
    1,          // 1: bit device
    2, 2, 2,    // 2, 3, 4
    kKindFive,  // 5
    3, 3,       // 6, 7
    4,          // 8
    2,          // 9 (detail kinds only)
    3,          // 10 (detail kinds only)
};

constexpr std::int16_t highest_kind(KindQuery query) {
    return query == KindQuery::Kind ? 8 : 10;
}

std::uint32_t kind_five_access_size(std::uint8_t code) noexcept {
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

}  // namespace

std::uint32_t access_size_of(KindQuery query, std::int16_t kind, std::uint8_t code) noexcept {
    if (kind < 1 || kind > highest_kind(query)) return 0;
    const std::uint32_t size = kAccessSizeByKind[static_cast<std::size_t>(kind)];
    return size == kKindFive ? kind_five_access_size(code) : size;
}

bool passes_screening(const EDevCode& record) noexcept {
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

PointCountRule point_count_rule_of(const ExtendedConversionPolicy& policy,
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
