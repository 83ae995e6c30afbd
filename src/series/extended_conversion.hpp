// The steps of the extended conversions: device text to an EDevCode, with its
// access size, address word and point-count check. One sequence of steps
// serves all six; what differs between them is a row of
// kExtendedConversionPolicies. The operations (extended_conversion.cpp) and
// the check-converts (check_convert.cpp) instantiate it for their rows.
//
// Outputs are written as the steps produce them and never rolled back; the
// caller's record only at the end of a successful conversion. Nothing here
// allocates: the designation lives in the generator's text buffer.
#ifndef KX_SERIES_EXTENDED_CONVERSION_HPP
#define KX_SERIES_EXTENDED_CONVERSION_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kxcodegen.h"
#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"
#include "series/extended_conversion_policy.hpp"
#include "series/generator_failure.hpp"
#include "series/point_count_check.hpp"
#include "series/text_preprocessing.hpp"

namespace kx::series {

// The steps' helpers.
namespace extended {

inline constexpr std::u16string_view kFileRegister = u"ZR";
inline constexpr std::u16string_view kExtendedFileRegister = u"ER";
inline constexpr std::u16string_view kNetworkQualifier = u"J";
inline constexpr std::u16string_view kModuleQualifier = u"U";

inline std::uint32_t query_kind(KXCodeGeneratorW& generator, KindQuery query, const EDevCode& record,
                                bridge::Output<std::int16_t>& kind) noexcept {
    if (query == KindQuery::Kind) return generator.CheckEDeviceKind(&record, kind);
    bridge::Output<std::int16_t> detail;  // the conversions have no use for it
    return generator.CheckEDeviceKindDetail(&record, kind, detail);
}

// ExtNumber * 65536 + DeviceNumber, wrapping in 32 bits.
inline std::uint32_t joined_number(const EDevCode& record) noexcept {
    return (static_cast<std::uint32_t>(record.ExtNumber) << 16) + record.DeviceNumber;
}

// 0, or the code of a number outside the device's range.
inline std::uint32_t check_range(KXCodeGeneratorW& generator, const EDevCode& record,
                                 bool file_register, std::int32_t point_limit) noexcept {
    if (file_register) {
        return joined_number(record) < static_cast<std::uint32_t>(point_limit) ? KXCPU_OK
                                                                               : KXCPU_BAD_NUMBER;
    }
    bridge::Output<std::uint16_t> outside;
    const std::uint32_t answer = generator.CheckEDeviceRange(&record, outside);
    if (answer != KXCPU_OK) return generator_failure(answer, KXCPU_BAD_NUMBER);
    return outside.value == 1 ? KXCPU_BAD_NUMBER : KXCPU_OK;
}

// The address word; the text tests see the caller's text with its prefix.
inline std::uint32_t address_word_of(std::u16string_view caller_text, const EDevCode& record) noexcept {
    const std::uint32_t number = record.DeviceNumber;
    const std::uint32_t extension = record.ExtNumber;
    if (caller_text.starts_with(kExtendedFileRegister)) return number & 0x7FFFu;
    if (caller_text.starts_with(kFileRegister) || record.DeviceCode == record.ExtDeviceCode) {
        return joined_number(record);
    }
    if (caller_text.starts_with(kNetworkQualifier) || caller_text.starts_with(kModuleQualifier)) {
        return ((extension >> 12) << 16) + number;
    }
    return number;
}

// 0, or 0x1802005 with *count (a count given, not kNone) cut to the points
// that fit (0x4000005 when the library lacks ReadEDeviceRange).
inline std::uint32_t check_point_count(KXCodeGeneratorW& generator,
                                       const ExtendedConversionPolicy& policy, const EDevCode& record,
                                       std::uint32_t access_size, bool file_register,
                                       std::int32_t point_limit, std::uint32_t address_word,
                                       std::int32_t* count) noexcept {
    bridge::Output<std::int64_t> bound;
    bridge::Output<std::int64_t> extension;
    if (file_register) {
        bound.value = point_limit;
    } else {
        const std::uint32_t answer = generator.ReadEDeviceRange(&record, bound, extension);
        if (answer == KXCPU_NO_RANGE) return KXCPU_OK;
        // A missing entry point, or one that threw, gave no answer; any
        // other counts as a range.
        if (answer == KXCPU_NO_ENTRY_POINT) return answer;
        if (answer == bridge::kGeneratorThrew) return KXCPU_BAD_NUMBER;
    }
    const auto rule = point_count_rule_of(policy, access_size, record.DeviceCode);
    const auto cut = cut_point_count(rule, *count, address_word, bound.value, extension.value);
    if (!cut) return KXCPU_OK;
    *count = *cut;
    return KXCPU_POINTS_CUT;
}

inline std::uint8_t prefixed_mark(std::uint8_t ext_device_code) noexcept {
    return static_cast<std::uint8_t>(ext_device_code == KX_EXT_D3 ? KX_EXT_PREFIXED_D3
                                                                  : KX_EXT_PREFIXED);
}

// Applies a number prefix to the record; false when the rule rejects it.
inline bool apply_prefix(PrefixRule rule, std::int32_t prefix, EDevCode& record) noexcept {
    if (prefix == kNone) return true;
    const bool prefix_flag = (record.Flags & KX_EDEV_FLAG_PREFIX) != 0;
    const auto value = static_cast<std::uint32_t>(prefix);
    if (rule == PrefixRule::Halves) {
        const std::uint32_t low16 = value & 0xFFFFu;
        std::uint32_t extension = record.ExtNumber;
        if (prefix_flag) {
            extension = (extension & 0xFFFF0000u) | low16;
            record.ExtDeviceCode = prefixed_mark(record.ExtDeviceCode);
        }
        const bool high_half = (record.Flags & KX_EDEV_FLAG_HIGH_HALF) != 0 ||
                               (record.ExtraFlags & KX_EDEV_EXTRA_HIGH_HALF) != 0;
        record.ExtNumber = (extension & 0xFFFFu) | ((high_half ? low16 : 0u) << 16);
        return true;
    }
    if (rule == PrefixRule::WithPrefixFlag && !prefix_flag) return true;
    if (record.ExtDeviceCode != KX_EXT_NONE && record.ExtDeviceCode != KX_EXT_D3) return false;
    record.ExtDeviceCode = prefixed_mark(record.ExtDeviceCode);
    record.ExtNumber = value;
    return true;
}

// The compact form or the whole record; the two fixed sizes copy without a call.
inline void write_record(const EDevCode& work, std::size_t bytes, void* record) noexcept {
    if (bytes == kWholeRecordBytes) {
        std::memcpy(record, &work, kWholeRecordBytes);
    } else {
        std::memcpy(record, &work, kCompactRecordBytes);
    }
}

template <class T>
void write_if(T* out, T value) noexcept {
    if (out != nullptr) *out = value;
}

}  // namespace extended

// The steps of every extended conversion, for one row of the policy table:
// each caller gets its own copy, with the row's choices known.
// placed: the generator's buffer, where reading text placed its designation.
template <ExtendedConversion conversion>
std::uint32_t convert_extended(KXCommunicationCPUVA& cpu, const DeviceText& text, GeneratorText& placed,
                               void* record, std::int32_t* count, std::uint32_t* access_size,
                               std::uint32_t* address_word) noexcept {
    using namespace extended;
    constexpr const ExtendedConversionPolicy& policy = policy_of(conversion);
    std::int32_t none_given = kNone;
    if (count == nullptr) count = &none_given;
    const std::int32_t point_limit = cpu.FileRegisterPointLimit;

    // The number prefix is split off and the designation placed; rewrite an
    // extended file register address (which may cut the count) and check
    // the length.
    const PreparedText prepared = prepare_placed_text(
        text.rest(), text.rest_backslash(), {cpu.ExtFileRegisterBlockLimit, point_limit}, count, placed);
    if (prepared.result != KXCPU_OK) return prepared.result;
    const std::u16string_view designation = prepared.designation;

    KXCodeGeneratorW& generator = *cpu.GeneratorBridge;
    bridge::Output<EDevCode> decoded;
    if (const std::uint32_t answer =
            generator.ChangeTextToEdevcode(placed.data(), KX_GEN_OPTION_EDEVCODE, decoded);
        answer != KXCPU_OK) {
        return generator_failure(answer, KXCPU_BAD_DEVICE);
    }
    EDevCode& work = decoded.value;
    if (policy.screens && !passes_screening(work)) return KXCPU_BAD_DEVICE;

    // Kind and access size.
    bridge::Output<std::int16_t> kind;
    if (const std::uint32_t answer = query_kind(generator, policy.kind_query, work, kind);
        answer != KXCPU_OK) {
        return generator_failure(answer, KXCPU_BAD_DEVICE);
    }
    const std::uint32_t size = access_size_of(policy.kind_query, kind.value, work.DeviceCode);
    if (size == 0) return KXCPU_BAD_DEVICE;
    if (size == 1 && policy.bit_on_word_boundary && work.DeviceNumber % 16 != 0) {
        return KXCPU_BAD_NUMBER;
    }
    write_if(access_size, size);

    const bool file_register = designation.starts_with(kFileRegister);
    if (policy.checks_ranges) {
        const std::uint32_t in_range = check_range(generator, work, file_register, point_limit);
        if (in_range != KXCPU_OK) return in_range;
    }

    const std::uint32_t address = address_word_of(text.whole(), work);
    write_if(address_word, address);

    if (policy.checks_ranges && *count != kNone) {
        const std::uint32_t fits = check_point_count(generator, policy, work, size, file_register,
                                                     point_limit, address, count);
        if (fits != KXCPU_OK) return fits;
    }

    if (!apply_prefix(policy.prefix_rule, text.prefix(), work)) return KXCPU_BAD_DEVICE;
    if (record != nullptr) write_record(work, policy.record_bytes, record);
    return KXCPU_OK;
}

}  // namespace kx::series

#endif  // KX_SERIES_EXTENDED_CONVERSION_HPP
