// The exports called as a host calls them, each output preset to a value that
// shows whether the call wrote it, and the records the reference code
// generator library gives, written as test expectations.
#ifndef KX_TESTS_END_TO_END_HOST_CALLS_HPP
#define KX_TESTS_END_TO_END_HOST_CALLS_HPP

#include <cstdint>
#include <string>
#include <string_view>

#include "kxcodegen_reference.h"
#include "kxcpu_plc_va.h"
#include "kxdevcode.h"
#include "series/extended_device_codes.hpp"
#include "support/device_records.hpp"
#include "support/host_request.hpp"

namespace kx::end_to_end::test {

// The helpers all test folders share.
using namespace kx::test;

// Device and qualifier codes of the reference code generator library.
namespace code {
inline constexpr std::uint8_t M = 0x01, S = 0x08, X = 0x10, B = 0x14;
inline constexpr std::uint8_t D = 0x20, G = 0x23, R = 0x27, ZR = 0x28, HG = 0x2E;
inline constexpr std::uint8_t W = 0x30, SW = 0x31, Q = 0x3F;
inline constexpr std::uint8_t TS = 0x41, TN = 0x42, CN = 0x46, STN = 0x4A, LCC = 0x54;
inline constexpr std::uint8_t Z = 0x60, LZ = 0x62, BL = 0x72, GV = 0xE3;
// The devices with a fixed role in the extended conversions, and the
// constants, under the names the plug-in and the library give them.
inline constexpr std::uint8_t FD = series::device_code::kFD, LTC = series::device_code::kLTC,
                              LTN = series::device_code::kLTN, LCN = series::device_code::kLCN,
                              LSTS = series::device_code::kLSTS, LSTN = series::device_code::kLSTN;
inline constexpr std::uint8_t K = KX_CG_CODE_DECIMAL_CONSTANT, H = KX_CG_CODE_HEX_CONSTANT;
// Qualifiers, written with a trailing underscore (BL names a device and a qualifier).
inline constexpr std::uint8_t U_ = 0xD0, J_ = 0xD1, BL_ = 0xD2;
}  // namespace code

inline constexpr std::uint16_t kPrefixFlag = KX_EDEV_FLAG_PREFIX;
inline constexpr std::uint16_t kBitFlag = KX_CG_FLAG_BIT;
inline constexpr std::uint16_t kIndexFlag = KX_CG_FLAG_INDEX;

EDevCode unwritten_edev();
DevCode unwritten_dev();

// The routes of DeviceConvert and DeviceConvertEX to the six extended
// conversions, as flags so that a case can name several.
enum Route : unsigned {
    kConvert = 1u << 0,                // DeviceConvert kind 0
    kDetail = 1u << 1,                 // DeviceConvert kind 1
    kNoRangeCheck = 1u << 2,           // DeviceConvert kind 10
    kDetailNoRangeCheck = 1u << 3,     // DeviceConvert kind 11
    kConvertEX = 1u << 4,              // DeviceConvertEX kind 0
    kNoRangeCheckEX = 1u << 5,         // DeviceConvertEX kind 10
};
using Routes = unsigned;
inline constexpr Route kEveryRoute[] = {kConvert,   kDetail,         kNoRangeCheck,
                                        kDetailNoRangeCheck, kConvertEX, kNoRangeCheckEX};
inline constexpr Routes kAllRoutes = 0x3F;
inline constexpr Routes kDetailRoutes = kDetail | kDetailNoRangeCheck;
inline constexpr Routes kKindRoutes = kAllRoutes & ~kDetailRoutes;
inline constexpr Routes kEXRoutes = kConvertEX | kNoRangeCheckEX;
inline constexpr Routes kRangeChecked = kConvert | kDetail | kConvertEX;
inline constexpr Routes kUnchecked = kAllRoutes & ~kRangeChecked;
// The routes that take a bit device only at a multiple of 16.
inline constexpr Routes kWordBoundary = kConvert | kNoRangeCheck;

const char* name_of(Route route);
bool is_detail(Route route);
// The twin without range check.
Route unchecked_twin(Route route);

// What one conversion gave the host.
struct Conversion {
    std::uint32_t result = 0;
    EDevCode record = unwritten_edev();  // the host's 16-byte buffer
    std::int32_t points = KXCPU_NONE;
    std::uint32_t access_size = kUnwritten;
    std::uint32_t address_word = kUnwritten;
};
Conversion convert(void* cpu, Route route, std::u16string_view text,
                   std::int32_t points = KXCPU_NONE);
// What the host's 16-byte buffer holds after route wrote record: the kind
// conversions write its first ten bytes only.
EDevCode as_written(Route route, const EDevCode& record);

// The four check-converts, as flags.
enum Check : unsigned {
    kCheck = 1u << 0,               // DeviceCheckConvert
    kCheckEX = 1u << 1,             // DeviceCheckConvertEX
    kCheckNoRangeCheck = 1u << 2,   // DeviceCheckConvertNoRangeCheck
    kCheckNoRangeCheckEX = 1u << 3  // DeviceCheckConvertNoRangeCheckEX
};
using Checks = unsigned;
inline constexpr Check kEveryCheck[] = {kCheck, kCheckEX, kCheckNoRangeCheck,
                                        kCheckNoRangeCheckEX};
inline constexpr Checks kAllChecks = 0xF;
inline constexpr Checks kPlainChecks = kCheck | kCheckNoRangeCheck;
inline constexpr Checks kEXChecks = kCheckEX | kCheckNoRangeCheckEX;
inline constexpr Checks kRangeCheckedChecks = kCheck | kCheckEX;
inline constexpr Checks kUncheckedChecks = kCheckNoRangeCheck | kCheckNoRangeCheckEX;

const char* name_of(Check check);
Check unchecked_twin(Check check);

// What one check-convert left in the host's request.
struct CheckOutcome {
    std::uint32_t result = 0;
    std::u16string result_text;
    std::uint32_t point_count = 0;
    std::uint32_t address_word = 0;
    std::uint32_t access_size = 0;
    std::uint32_t radix = 0;
};
CheckOutcome check_convert(void* cpu, Check check, std::u16string_view text,
                           std::uint32_t detail_flag, std::uint32_t point_count = kNoPointCount);

struct SizeCheck {
    std::uint32_t result = 0;
    DevCode record = unwritten_dev();
};
SizeCheck size_check_convert(void* cpu, std::u16string_view text);

// DeviceConvert kind 3: the text of a record (kUnwrittenText when not written).
struct TextBack {
    std::uint32_t result = 0;
    std::u16string text;
};
TextBack text_of(void* cpu, const EDevCode& record);

// DeviceSequenceConvert on the four words of record.
struct Sequence {
    std::uint32_t result = 0;
    EDevCode record{};
};
Sequence sequence_of(void* cpu, const EDevCode& record);

// The text as the host's string holds it: up to its first NUL.
std::u16string_view host_view(std::u16string_view text);
// The number prefix as written: the text up to and including its first TAB
// (empty without a TAB).
std::u16string_view prefix_part(std::u16string_view text);
// ASCII for failure messages: TAB as \t, other units outside printable ASCII as \uXXXX.
std::string printable(std::u16string_view text);

}  // namespace kx::end_to_end::test

#endif  // KX_TESTS_END_TO_END_HOST_CALLS_HPP
