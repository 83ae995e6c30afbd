// A code generator library that lacks an entry point which an operation
// calls: the step that calls it ends the operation with KXCPU_NO_ENTRY_POINT,
// leaving what earlier steps wrote and nothing of later ones. Operations
// without a result keep their fallback. Each row runs through the exports on
// a CPU object whose main library is the main fake less that entry point.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "support/cpu_types.hpp"
#include "support/device_records.hpp"
#include "support/host_cpu.hpp"
#include "support/host_request.hpp"
#include "support/host_text.hpp"

namespace {

using namespace kx::test;
using kx::WString;

constexpr EDevCode kD100 = edev({.DeviceCode = 0x20, .DeviceNumber = 100});
constexpr std::int32_t kPoints = 5;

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

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << std::hex << "{result 0x" << o.result << ", access size "
        << (o.access_size ? std::to_string(*o.access_size) : "-") << ", address word "
        << (o.address_word ? std::to_string(*o.address_word) : "-") << std::dec << ", count "
        << o.count << (o.rest_written ? ", rest written}" : ", rest unwritten}");
}

std::optional<std::uint32_t> written(std::uint32_t value) {
    return value == kUnwritten ? std::nullopt : std::optional(value);
}

// D100 with 5 points through DeviceConvert (or DeviceConvertEX) of a kind.
template <std::uint32_t kind, bool ex = false>
Outcome convert(void* cpu) {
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
    return {result, written(access_size), written(address_word), count,
            record.DeviceCode != 0xEE};
}

// D100 with 5 points through a check-convert.
template <std::uint32_t (*check)(void*, DeviceCheckConvertRequest*), std::uint32_t detail_flag>
Outcome check_convert(void* cpu) {
    HostRequest request(u"D100", detail_flag, kPoints);
    const std::uint32_t result = check(cpu, request.get());
    return {result, written(request->AccessSize), written(request->AddressWord),
            static_cast<std::int32_t>(request->PointCount),
            request->Radix != kUnwritten || request.result_text() != kUnwrittenText};
}

Outcome size_check(void* cpu) {
    WString text = host_string(u"D100");
    kx_wstr units = text.get();
    DevCode record = dev(0xEE, 0xEE, kUnwritten, kUnwritten);
    const std::uint32_t result = DeviceSizeCheckConvert(cpu, &units, &record);
    return {result, {}, {}, kPoints, record.DeviceCode != 0xEE};
}

Outcome text_convert(void* cpu) {
    const EDevCode record = kD100;
    WString text = host_string(kUnwrittenText);
    kx_wstr units = text.release();  // the plug-in may replace it
    std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&units),
                                                  reinterpret_cast<std::uintptr_t>(&record)};
    DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
    const std::uint32_t result = DeviceConvert(cpu, &request);
    text = WString::adopt(units);
    return {result, {}, {}, kPoints, units_of(text.get()) != kUnwrittenText};
}

Outcome sequence_convert(void* cpu) {
    std::uint32_t words[4] = {kUnwritten, kUnwritten, kUnwritten, kUnwritten};
    const std::uint32_t result =
        DeviceSequenceConvert(cpu, 0, &words[0], &words[1], &words[2], &words[3], 0, 0);
    return {result, {}, {}, kPoints, words[0] != kUnwritten};
}

// The NOP code in place of a result.
Outcome nop_code(void* cpu) { return {GetNopCodeData(cpu)}; }

struct Row {
    const char* entry;      // the entry point the library lacks
    const char* operation;
    Outcome (*call)(void* cpu);
    Outcome expected;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.entry << " / " << row.operation; }

constexpr std::uint32_t kNoEntry = KXCPU_NO_ENTRY_POINT;
constexpr std::uint32_t kWord = 2;  // the access size of D

const Row kRows[] = {
    // The decode is the first call: nothing is written.
    {"ChangeTextToEdevcode", "DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>, {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>, {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceConvert kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK>,
     {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceConvert kind 11", convert<KXCPU_KIND_DETAIL_NO_RANGE_CHECK>,
     {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>,
     {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceConvertEX kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK, true>,
     {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>,
     {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceCheckConvertEX", check_convert<DeviceCheckConvertEX, 0>,
     {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceCheckConvertNoRangeCheck",
     check_convert<DeviceCheckConvertNoRangeCheck, 0>, {kNoEntry}},
    {"ChangeTextToEdevcode", "DeviceCheckConvertNoRangeCheckEX",
     check_convert<DeviceCheckConvertNoRangeCheckEX, 0>, {kNoEntry}},
    // The kind query of the kind conversions.
    {"CheckEDeviceKind", "DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>, {kNoEntry}},
    {"CheckEDeviceKind", "DeviceConvert kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK>, {kNoEntry}},
    {"CheckEDeviceKind", "DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>, {kNoEntry}},
    {"CheckEDeviceKind", "DeviceConvertEX kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK, true>,
     {kNoEntry}},
    {"CheckEDeviceKind", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>, {kNoEntry}},
    {"CheckEDeviceKind", "DeviceCheckConvertNoRangeCheckEX",
     check_convert<DeviceCheckConvertNoRangeCheckEX, 0>, {kNoEntry}},
    // The kind query of the detail conversions, and the check-converts' kind
    // check after a conversion that wrote its outputs.
    {"CheckEDeviceKindDetail", "DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>, {kNoEntry}},
    {"CheckEDeviceKindDetail", "DeviceConvert kind 11", convert<KXCPU_KIND_DETAIL_NO_RANGE_CHECK>,
     {kNoEntry}},
    {"CheckEDeviceKindDetail", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>,
     {kNoEntry, kWord, 100}},
    {"CheckEDeviceKindDetail", "DeviceCheckConvertEX", check_convert<DeviceCheckConvertEX, 0>,
     {kNoEntry, kWord, 100}},
    {"CheckEDeviceKindDetail", "DeviceCheckConvertNoRangeCheck",
     check_convert<DeviceCheckConvertNoRangeCheck, 0>, {kNoEntry, kWord, 100}},
    {"CheckEDeviceKindDetail", "DeviceCheckConvertEX, DetailFlag 1",
     check_convert<DeviceCheckConvertEX, 1>, {kNoEntry}},
    // The range check, after the access size.
    {"CheckEDeviceRange", "DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>, {kNoEntry, kWord}},
    {"CheckEDeviceRange", "DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>, {kNoEntry, kWord}},
    {"CheckEDeviceRange", "DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>,
     {kNoEntry, kWord}},
    {"CheckEDeviceRange", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>,
     {kNoEntry, kWord}},
    {"CheckEDeviceRange", "DeviceCheckConvert, DetailFlag 1", check_convert<DeviceCheckConvert, 1>,
     {kNoEntry, kWord}},
    {"CheckEDeviceRange", "DeviceConvert kind 10 does not ask", convert<KXCPU_KIND_NO_RANGE_CHECK>,
     {KXCPU_OK, kWord, 100, kPoints, true}},
    // The bound of the point-count check, after the address word: never a
    // range, so the count stays.
    {"ReadEDeviceRange", "DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>,
     {kNoEntry, kWord, 100}},
    {"ReadEDeviceRange", "DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>,
     {kNoEntry, kWord, 100}},
    {"ReadEDeviceRange", "DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>,
     {kNoEntry, kWord, 100}},
    {"ReadEDeviceRange", "DeviceCheckConvert", check_convert<DeviceCheckConvert, 0>,
     {kNoEntry, kWord, 100}},
    {"ReadEDeviceRange", "DeviceCheckConvertEX", check_convert<DeviceCheckConvertEX, 0>,
     {kNoEntry, kWord, 100}},
    {"ReadEDeviceRange", "DeviceConvert kind 11 does not ask",
     convert<KXCPU_KIND_DETAIL_NO_RANGE_CHECK>, {KXCPU_OK, kWord, 100, kPoints, true}},
    // The size check's two calls, the reverse conversion, the monitor sequence.
    {"ChangeTextToDevcode", "DeviceSizeCheckConvert", size_check, {kNoEntry}},
    {"CheckDeviceKind", "DeviceSizeCheckConvert", size_check, {kNoEntry}},
    {"ChangeEdevToTextcode", "DeviceConvert kind 3", text_convert, {kNoEntry}},
    {"ChangeEDevListToMonitorSequence", "DeviceSequenceConvert", sequence_convert, {kNoEntry}},
    // No result code: the default NOP code.
    {"ChangePToMcode", "GetNopCodeData", nop_code, {0x5D400000u}},
};

// A CPU object whose main library lacks the entry point, opened for it. The
// library turns D100 into its record and gives it 1000 points.
HostCpu cpu_lacking(const char* entry) {
    fakegen::reset();
    fakegen::Registry registry;
    registry.main.name = fakegen::file_name_without(entry);
    fakegen::use_registry(registry);
    const fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
    gen.edev(u"D100", kD100);
    gen.on("ReadEDeviceRange").answer(KXCPU_OK).range(1000, 0);
    HostCpu cpu;
    cpu.open(kMainCpuType);
    return cpu;
}

class MissingEntryPoint : public ::testing::TestWithParam<Row> {};

TEST_P(MissingEntryPoint, EndsTheOperationAtItsStep) {
    const HostCpu cpu = cpu_lacking(GetParam().entry);
    EXPECT_EQ(GetParam().call(cpu.get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingEntryPoint, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.entry + std::string("_");
                             for (const char* c = info.param.operation; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// Open, Close and SetParameterBlock: no operation examines their answer.
TEST(MissingEntryPoints, OpenCloseAndSetParameterBlockAreNotExamined) {
    {
        // Without Open the library is still the selected one: conversions reach it.
        const HostCpu cpu = cpu_lacking("Open");
        EXPECT_EQ(DevicePointTableSizeGet(cpu.get()), 4u);
        EXPECT_EQ(convert<KXCPU_KIND_CONVERT>(cpu.get()),
                  (Outcome{KXCPU_OK, kWord, 100, kPoints, true}));
    }
    {
        const HostCpu cpu = cpu_lacking("SetParameterBlock");
        const std::uint16_t items[] = {4, 0, 0x3400, 7};
        cpu.ops().ParameterBlockSet(cpu.get(), items, sizeof items, 0, 0);
        EXPECT_EQ(DevicePointTableSizeGet(cpu.get()), sizeof items);
    }
    {
        // Deleting the object still deletes the generator object and unloads.
        cpu_lacking("Close");
    }
    EXPECT_EQ(fakegen::live_objects(), 0u);
}

}  // namespace
