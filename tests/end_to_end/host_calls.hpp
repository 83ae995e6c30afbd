// The exports called as a host calls them, each output preset to a value that
// shows whether the call wrote it, and the records the reference code
// generator library gives, written as test expectations.
#ifndef KX_TESTS_END_TO_END_HOST_CALLS_HPP
#define KX_TESTS_END_TO_END_HOST_CALLS_HPP

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "kxcpu_plc_va.h"
#include "kxdevcode.h"

bool operator==(const EDevCode& a, const EDevCode& b);
bool operator==(const DevCode& a, const DevCode& b);
void PrintTo(const EDevCode& record, std::ostream* os);
void PrintTo(const DevCode& record, std::ostream* os);

namespace kx::end_to_end::test {

// Device and qualifier codes of the reference code generator library.
namespace code {
inline constexpr std::uint8_t M = 0x01, S = 0x08, X = 0x10, B = 0x14;
inline constexpr std::uint8_t D = 0x20, FD = 0x22, G = 0x23, R = 0x27, ZR = 0x28, HG = 0x2E;
inline constexpr std::uint8_t W = 0x30, SW = 0x31, Q = 0x3F;
inline constexpr std::uint8_t TS = 0x41, TN = 0x42, CN = 0x46, STN = 0x4A;
inline constexpr std::uint8_t LTC = 0x50, LTN = 0x52, LCC = 0x54, LCN = 0x56, LSTS = 0x59,
                              LSTN = 0x5A;
inline constexpr std::uint8_t Z = 0x60, LZ = 0x62, BL = 0x72, GV = 0xE3;
inline constexpr std::uint8_t K = 0xA0, H = 0xA1;
// Qualifiers, written with a trailing underscore (BL names a device and a qualifier).
inline constexpr std::uint8_t U_ = 0xD0, J_ = 0xD1, BL_ = 0xD2;
}  // namespace code

inline constexpr std::uint16_t kPrefixFlag = KX_EDEV_FLAG_PREFIX;
inline constexpr std::uint16_t kBitFlag = 0x0001;
inline constexpr std::uint16_t kIndexFlag = 0x0002;

inline EDevCode edev(std::uint8_t device_code, std::uint8_t ext_device_code,
                     std::uint32_t device_number, std::uint32_t ext_number = 0,
                     std::uint16_t flags = 0, std::uint16_t extra_word = 0,
                     std::uint8_t extra_byte = 0) {
    EDevCode r{};
    r.DeviceCode = device_code;
    r.ExtDeviceCode = ext_device_code;
    r.DeviceNumber = device_number;
    r.ExtNumber = ext_number;
    r.Flags = flags;
    r.ExtraWord = extra_word;
    r.ExtraByte = extra_byte;
    return r;
}

inline DevCode dev(std::uint8_t device_code, std::uint8_t ext_device_code,
                   std::uint32_t device_number, std::uint32_t ext_number) {
    DevCode r{};
    r.DeviceCode = device_code;
    r.ExtDeviceCode = ext_device_code;
    r.DeviceNumber = device_number;
    r.ExtNumber = ext_number;
    return r;
}

// What a host's output holds when the call has not written it.
inline constexpr std::uint32_t kUnwritten = 0xEEEEEEEEu;
inline constexpr std::u16string_view kUnwrittenText = u"unwritten";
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
                           std::uint32_t detail_flag, std::uint32_t point_count = 0xFFFFFFFFu);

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
