// Each operation that calls the code generator library, as a host calls it
// on D100 with 5 points through the exports, and what it left in the host's
// outputs; and the table of which entry point each operation's steps call.
// Shared by the tests of libraries that fail at one entry point.
#ifndef KX_TESTS_GENERATOR_FAULTS_HOST_OPERATIONS_HPP
#define KX_TESTS_GENERATOR_FAULTS_HOST_OPERATIONS_HPP

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "support/device_records.hpp"
#include "support/host_request.hpp"
#include "support/host_text.hpp"

namespace kx::test::faults {

inline constexpr EDevCode kD100 = edev({.DeviceCode = 0x20, .DeviceNumber = 100});
inline constexpr std::int32_t kPoints = 5;

// What one call left in the host's outputs.
struct Outcome {
    std::uint32_t result;
    std::optional<std::uint32_t> access_size{};   // nullopt: not written
    std::optional<std::uint32_t> address_word{};
    std::int32_t count = kPoints;                 // the point count afterwards
    // The rest: the record, ResultText or Radix, the text, the four words.
    bool rest_written = false;

    bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& o, std::ostream* os) {
    *os << std::hex << "{result 0x" << o.result << ", access size "
        << (o.access_size ? std::to_string(*o.access_size) : "-") << ", address word "
        << (o.address_word ? std::to_string(*o.address_word) : "-") << std::dec << ", count "
        << o.count << (o.rest_written ? ", rest written}" : ", rest unwritten}");
}

// The outcome, and the rest byte for byte: everything the host holds after
// the call.
struct HostState {
    Outcome outcome;
    std::string rest;

    bool operator==(const HostState&) const = default;
};

inline void PrintTo(const HostState& s, std::ostream* os) {
    PrintTo(s.outcome, os);
    *os << " and " << s.rest.size() << " bytes of the rest";
}

inline std::optional<std::uint32_t> written(std::uint32_t value) {
    return value == kUnwritten ? std::nullopt : std::optional(value);
}

template <class T>
std::string bytes_of(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
inline std::string bytes_of(const std::u16string& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// D100 with 5 points through DeviceConvert (or DeviceConvertEX) of a kind,
// into a 16-byte record whatever the kind writes.
template <std::uint32_t kind, bool ex = false>
HostState convert(void* cpu) {
    WString text = host_string(u"D100");
    kx_wstr units = text.get();
    EDevCode record = edev(0xEE, 0xEE, kUnwritten, kUnwritten);
    std::int32_t count = kPoints;
    std::uint32_t access_size = kUnwritten;
    std::uint32_t address_word = kUnwritten;
    std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {
        0, reinterpret_cast<std::uintptr_t>(&units), reinterpret_cast<std::uintptr_t>(&record),
        reinterpret_cast<std::uintptr_t>(&count), reinterpret_cast<std::uintptr_t>(&access_size),
        reinterpret_cast<std::uintptr_t>(&address_word)};
    DeviceConvertRequest request{kind, words};
    const std::uint32_t result = ex ? DeviceConvertEX(cpu, &request) : DeviceConvert(cpu, &request);
    return {{result, written(access_size), written(address_word), count, record.DeviceCode != 0xEE},
            bytes_of(record)};
}

// D100 with 5 points through a check-convert.
template <std::uint32_t (*check)(void*, DeviceCheckConvertRequest*), std::uint32_t detail_flag>
HostState check_convert(void* cpu) {
    HostRequest request(u"D100", detail_flag, kPoints);
    const std::uint32_t result = check(cpu, request.get());
    return {{result, written(request->AccessSize), written(request->AddressWord),
             static_cast<std::int32_t>(request->PointCount),
             request->Radix != kUnwritten || request.result_text() != kUnwrittenText},
            bytes_of(request.result_text()) + bytes_of(request->Radix)};
}

inline HostState size_check(void* cpu) {
    WString text = host_string(u"D100");
    kx_wstr units = text.get();
    EDevCode room = edev(0xEE, 0xEE, kUnwritten, kUnwritten);  // a DevCode, and what follows it
    auto* record = reinterpret_cast<DevCode*>(&room);
    const std::uint32_t result = DeviceSizeCheckConvert(cpu, &units, record);
    return {{result, {}, {}, kPoints, record->DeviceCode != 0xEE}, bytes_of(room)};
}

inline HostState text_convert(void* cpu) {
    const EDevCode record = kD100;
    WString text = host_string(kUnwrittenText);
    kx_wstr units = text.release();  // the plug-in may replace it
    std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&units),
                                                  reinterpret_cast<std::uintptr_t>(&record)};
    DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
    const std::uint32_t result = DeviceConvert(cpu, &request);
    text = WString::adopt(units);
    return {{result, {}, {}, kPoints, units_of(text.get()) != kUnwrittenText}, bytes_of(units_of(text.get()))};
}

inline HostState sequence_convert(void* cpu) {
    std::uint32_t words[5] = {kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten};  // and one after
    const std::uint32_t result =
        DeviceSequenceConvert(cpu, 0, &words[0], &words[1], &words[2], &words[3], 0, 0);
    return {{result, {}, {}, kPoints, words[0] != kUnwritten}, bytes_of(words)};
}

// The NOP code in place of a result.
inline HostState nop_code(void* cpu) { return {{GetNopCodeData(cpu)}, {}}; }

// One step of one operation that asks the library: the entry point it calls.
struct Row {
    const char* entry;
    const char* operation;
    HostState (*call)(void* cpu);
    // The outcome when the library lacks the entry point; where the step ends
    // the operation, its result is 0x4000005.
    Outcome missing;
    // The result when the call fails otherwise (the library throws): the
    // step's own code for a failure of the library.
    std::uint32_t failure;
};

inline void PrintTo(const Row& row, std::ostream* os) { *os << row.entry << " / " << row.operation; }

inline std::string row_name(const ::testing::TestParamInfo<Row>& info) {
    std::string name = info.param.entry + std::string("_");
    for (const char* c = info.param.operation; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
}

inline constexpr std::uint32_t kNoEntry = KXCPU_NO_ENTRY_POINT;
inline constexpr std::uint32_t kDevice = KXCPU_BAD_DEVICE;
inline constexpr std::uint32_t kNumber = KXCPU_BAD_NUMBER;
inline constexpr std::uint32_t kWord = 2;  // the access size of D
inline constexpr std::uint32_t kDefaultNopCode = 0x5D400000u;

inline const Row kRows[] = {
    // The decode is the first call: nothing is written.
    {"ChangeTextToEdevcode", "DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>, {kNoEntry}, kDevice},
    {"ChangeTextToEdevcode", "DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>, {kNoEntry}, kDevice},
    {"ChangeTextToEdevcode", "DeviceConvert kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK>, {kNoEntry},
     kDevice},
    {"ChangeTextToEdevcode", "DeviceConvert kind 11", convert<KXCPU_KIND_DETAIL_NO_RANGE_CHECK>,
     {kNoEntry}, kDevice},
    {"ChangeTextToEdevcode", "DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>, {kNoEntry},
     kDevice},
    {"ChangeTextToEdevcode", "DeviceConvertEX kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK, true>,
     {kNoEntry}, kDevice},
    {"ChangeTextToEdevcode", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>, {kNoEntry},
     kDevice},
    {"ChangeTextToEdevcode", "DeviceCheckConvertEX", check_convert<DeviceCheckConvertEX, 0>, {kNoEntry},
     kDevice},
    {"ChangeTextToEdevcode", "DeviceCheckConvertNoRangeCheck",
     check_convert<DeviceCheckConvertNoRangeCheck, 0>, {kNoEntry}, kDevice},
    {"ChangeTextToEdevcode", "DeviceCheckConvertNoRangeCheckEX",
     check_convert<DeviceCheckConvertNoRangeCheckEX, 0>, {kNoEntry}, kDevice},
    // The kind query of the kind conversions.
    {"CheckEDeviceKind", "DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>, {kNoEntry}, kDevice},
    {"CheckEDeviceKind", "DeviceConvert kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK>, {kNoEntry}, kDevice},
    {"CheckEDeviceKind", "DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>, {kNoEntry}, kDevice},
    {"CheckEDeviceKind", "DeviceConvertEX kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK, true>, {kNoEntry},
     kDevice},
    {"CheckEDeviceKind", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>, {kNoEntry}, kDevice},
    {"CheckEDeviceKind", "DeviceCheckConvertNoRangeCheckEX",
     check_convert<DeviceCheckConvertNoRangeCheckEX, 0>, {kNoEntry}, kDevice},
    // The kind query of the detail conversions, and the check-converts' kind
    // check after a conversion that wrote its outputs.
    {"CheckEDeviceKindDetail", "DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>, {kNoEntry}, kDevice},
    {"CheckEDeviceKindDetail", "DeviceConvert kind 11", convert<KXCPU_KIND_DETAIL_NO_RANGE_CHECK>,
     {kNoEntry}, kDevice},
    {"CheckEDeviceKindDetail", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>,
     {kNoEntry, kWord, 100}, kDevice},
    {"CheckEDeviceKindDetail", "DeviceCheckConvertEX", check_convert<DeviceCheckConvertEX, 0>,
     {kNoEntry, kWord, 100}, kDevice},
    {"CheckEDeviceKindDetail", "DeviceCheckConvertNoRangeCheck",
     check_convert<DeviceCheckConvertNoRangeCheck, 0>, {kNoEntry, kWord, 100}, kDevice},
    {"CheckEDeviceKindDetail", "DeviceCheckConvertEX, DetailFlag 1",
     check_convert<DeviceCheckConvertEX, 1>, {kNoEntry}, kDevice},
    // The range check, after the access size.
    {"CheckEDeviceRange", "DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>, {kNoEntry, kWord}, kNumber},
    {"CheckEDeviceRange", "DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>, {kNoEntry, kWord}, kNumber},
    {"CheckEDeviceRange", "DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>, {kNoEntry, kWord},
     kNumber},
    {"CheckEDeviceRange", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>, {kNoEntry, kWord},
     kNumber},
    {"CheckEDeviceRange", "DeviceCheckConvert, DetailFlag 1", check_convert<DeviceCheckConvert, 1>,
     {kNoEntry, kWord}, kNumber},
    {"CheckEDeviceRange", "DeviceConvert kind 10 does not ask", convert<KXCPU_KIND_NO_RANGE_CHECK>,
     {KXCPU_OK, kWord, 100, kPoints, true}, KXCPU_OK},
    // The bound of the point-count check, after the address word: never a
    // range, so the count stays.
    {"ReadEDeviceRange", "DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>, {kNoEntry, kWord, 100},
     kNumber},
    {"ReadEDeviceRange", "DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>, {kNoEntry, kWord, 100},
     kNumber},
    {"ReadEDeviceRange", "DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>,
     {kNoEntry, kWord, 100}, kNumber},
    {"ReadEDeviceRange", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>,
     {kNoEntry, kWord, 100}, kNumber},
    {"ReadEDeviceRange", "DeviceCheckConvertEX", check_convert<DeviceCheckConvertEX, 0>,
     {kNoEntry, kWord, 100}, kNumber},
    {"ReadEDeviceRange", "DeviceConvert kind 11 does not ask", convert<KXCPU_KIND_DETAIL_NO_RANGE_CHECK>,
     {KXCPU_OK, kWord, 100, kPoints, true}, KXCPU_OK},
    // The size check's two calls, the reverse conversion, the monitor sequence.
    {"ChangeTextToDevcode", "DeviceSizeCheckConvert", size_check, {kNoEntry}, kNumber},
    {"CheckDeviceKind", "DeviceSizeCheckConvert", size_check, {kNoEntry}, kDevice},
    {"ChangeEdevToTextcode", "DeviceConvert kind 3", text_convert, {kNoEntry}, kDevice},
    {"ChangeEDevListToMonitorSequence", "DeviceSequenceConvert", sequence_convert, {kNoEntry}, kDevice},
    // No result code: the default NOP code.
    {"ChangePToMcode", "GetNopCodeData", nop_code, {kDefaultNopCode}, kDefaultNopCode},
};

// The outcome when the call fails otherwise: where the step ends the
// operation, with the step's code in place of 0x4000005.
inline Outcome failed(const Row& row) {
    Outcome outcome = row.missing;
    if (outcome.result == kNoEntry) outcome.result = row.failure;
    return outcome;
}

}  // namespace kx::test::faults

#endif  // KX_TESTS_GENERATOR_FAULTS_HOST_OPERATIONS_HPP
