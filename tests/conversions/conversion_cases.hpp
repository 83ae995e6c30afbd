// One row of an extended conversion test: what the fake generator answers,
// what the caller passes, and every output the caller should find afterwards.
#ifndef KX_TESTS_CONVERSIONS_CONVERSION_CASES_HPP
#define KX_TESTS_CONVERSIONS_CONVERSION_CASES_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"

namespace conversions_test {

using kx::series::ExtendedConversion;

// Sets of conversions a row applies to.
enum : unsigned {
    kKind = 1u << 0,                // EDeviceConvert
    kKindEX = 1u << 1,              // EDeviceConvertEX
    kDetail = 1u << 2,              // EDeviceDetailConvert
    kKindNoRange = 1u << 3,         // EDeviceConvertNoRangeCheck
    kKindNoRangeEX = 1u << 4,       // EDeviceConvertNoRangeCheckEX
    kDetailNoRange = 1u << 5,       // EDeviceDetailConvertNoRangeCheck
    kRangeChecked = kKind | kKindEX | kDetail,
    kNoRangeCheck = kKindNoRange | kKindNoRangeEX | kDetailNoRange,
    kKindFour = kKind | kKindEX | kKindNoRange | kKindNoRangeEX,
    kDetailTwo = kDetail | kDetailNoRange,
    kAll = kRangeChecked | kNoRangeCheck,
};

struct RangeAnswer {
    std::uint32_t result;
    std::int64_t bound;
    std::int64_t extension;
};
inline constexpr RangeAnswer kNoRange{KXCPU_NO_RANGE, 0, 0};
constexpr RangeAnswer range(std::int64_t bound, std::int64_t extension = 0) {
    return {KXCPU_OK, bound, extension};
}

// The text handed to the generator should not be checked / the generator
// should not be asked at all.
inline constexpr std::u16string_view kAnyText{};
inline constexpr std::u16string_view kNotSent = u"(not sent)";

struct Case {
    const char* name;
    unsigned conversions;
    std::u16string_view text;  // as the caller passes it

    // The fake generator and the object.
    EDevCode decoded{};                  // ChangeTextToEdevcode, for any text
    std::uint32_t decode_result = KXCPU_OK;
    std::int16_t kind = 2;               // CheckEDeviceKind and CheckEDeviceKindDetail
    std::uint32_t kind_result = KXCPU_OK;
    std::uint16_t range_flag = 0;        // CheckEDeviceRange
    std::uint32_t range_result = KXCPU_OK;
    RangeAnswer read_range = kNoRange;   // ReadEDeviceRange
    std::int32_t point_limit = 0x7FFFFFFF;
    bool generator_open = true;

    // The caller.
    std::int32_t count = -1;
    bool null_record = false;

    // What the caller finds: nullopt for an output left unwritten.
    std::uint32_t result = KXCPU_OK;
    std::optional<std::uint32_t> access_size{};
    std::optional<std::uint32_t> address_word{};
    std::optional<std::int32_t> count_after{};  // nullopt: unchanged
    std::optional<EDevCode> record{};           // the whole working record
    std::u16string_view sent = kAnyText;
};

// head followed by fill: a text of exactly N units, for the length limits.
template <std::size_t N>
struct TextOfLength {
    std::array<char16_t, N> units{};
    constexpr TextOfLength(std::u16string_view head, char16_t fill) {
        for (std::size_t i = 0; i < N; ++i) units[i] = i < head.size() ? head[i] : fill;
    }
    constexpr std::u16string_view view() const { return {units.data(), N}; }
};

// Runs the row for every conversion it names, each on a fresh object,
// through the object's operation table.
void run_cases(std::span<const Case> cases);

// The operation of one conversion, its name and how many bytes of the record
// it writes back.
struct Operation {
    ExtendedConversion conversion;
    unsigned bit;
    const char* name;
    KXEDeviceConvertFn KXSeriesOperations::*slot;
    std::size_t record_bytes;
};
extern const Operation kOperations[6];
const Operation& operation_of(ExtendedConversion conversion);

}  // namespace conversions_test

#endif  // KX_TESTS_CONVERSIONS_CONVERSION_CASES_HPP
