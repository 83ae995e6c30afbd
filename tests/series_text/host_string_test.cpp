// Every operation that takes a designation from a host string reads the
// string whole, by its length: a NUL inside it is refused with 0x1802001
// before the code generator library is asked (the library reads its text
// buffer only up to the first NUL, so what follows would be dropped unseen).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "support/host_cpu.hpp"
#include "support/host_request.hpp"
#include "support/host_text.hpp"

namespace {

using kx::WString;
using kx::test::host_string;
using kx::test::HostCpu;
using kx::test::HostRequest;

// One reader: the result for the host string, made through the exports.
using Reader = std::uint32_t (*)(void* cpu, kx_wstr text);

template <std::uint32_t kind, bool ex = false>
std::uint32_t convert(void* cpu, kx_wstr text) {
    EDevCode record{};
    std::int32_t count = KXCPU_NONE;
    std::uint32_t access_size = 0;
    std::uint32_t address_word = 0;
    std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {
        0, reinterpret_cast<std::uintptr_t>(&text), reinterpret_cast<std::uintptr_t>(&record),
        reinterpret_cast<std::uintptr_t>(&count), reinterpret_cast<std::uintptr_t>(&access_size),
        reinterpret_cast<std::uintptr_t>(&address_word)};
    DeviceConvertRequest request{kind, words};
    return ex ? DeviceConvertEX(cpu, &request) : DeviceConvert(cpu, &request);
}

template <std::uint32_t (*check)(void*, DeviceCheckConvertRequest*)>
std::uint32_t check_convert(void* cpu, kx_wstr text) {
    HostRequest request(kx::test::units_of(text));
    const std::uint32_t result = check(cpu, request.get());
    if (result != KXCPU_OK) {
        EXPECT_EQ(request.result_text(), kx::test::kUnwrittenText);
        EXPECT_EQ(request->AccessSize, kx::test::kUnwritten);
    }
    return result;
}

std::uint32_t size_check(void* cpu, kx_wstr text) {
    DevCode record{};
    return DeviceSizeCheckConvert(cpu, &text, &record);
}

// Operation 22 on a string of its own, which must stay as it was.
std::uint32_t extended_file_register(void* cpu, kx_wstr text) {
    kx_wstr own = kx_wstr_copy(text);
    std::int32_t count = KXCPU_NONE;
    const std::uint32_t result =
        kx::test::series_operations(cpu).ExtendedFileRegisterConvert(cpu, &own, &count);
    EXPECT_EQ(own, text) << "the string is not replaced";
    kx_wstr_release(own);
    return result;
}

struct Operation {
    const char* name;
    Reader read;
};

const Operation kReaders[] = {
    {"DeviceConvert kind 0", convert<KXCPU_KIND_CONVERT>},
    {"DeviceConvert kind 1", convert<KXCPU_KIND_DETAIL>},
    {"DeviceConvert kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK>},
    {"DeviceConvert kind 11", convert<KXCPU_KIND_DETAIL_NO_RANGE_CHECK>},
    {"DeviceConvertEX kind 0", convert<KXCPU_KIND_CONVERT, true>},
    {"DeviceConvertEX kind 10", convert<KXCPU_KIND_NO_RANGE_CHECK, true>},
    {"DeviceCheckConvert", check_convert<DeviceCheckConvert>},
    {"DeviceCheckConvertEX", check_convert<DeviceCheckConvertEX>},
    {"DeviceCheckConvertNoRangeCheck", check_convert<DeviceCheckConvertNoRangeCheck>},
    {"DeviceCheckConvertNoRangeCheckEX", check_convert<DeviceCheckConvertNoRangeCheckEX>},
    {"DeviceSizeCheckConvert", size_check},
    {"ExtendedFileRegisterConvert", extended_file_register},
};

// "D0", a NUL, then 100 more units: up to the NUL it is short enough.
const std::u16string kLongAfterNul = std::u16string(u"D0", 2) + u'\0' + std::u16string(100, u'0');
const std::u16string_view kTextsWithNul[] = {
    kLongAfterNul,
    std::u16string_view(u"D100\0", 5),
    std::u16string_view(u"\0D100", 5),
    std::u16string_view(u"5\tD1\0", 5),
    std::u16string_view(u"ER2\\R5\0", 7),
};

std::size_t generator_calls() {
    const fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
    return gen.count("ChangeTextToEdevcode") + gen.count("ChangeTextToDevcode");
}

TEST(HostString, ANulInADesignationIsRefusedBeforeTheGenerator) {
    fakegen::reset();
    fakegen::use_registry();
    const HostCpu cpu;
    cpu.open();
    for (const Operation& op : kReaders) {
        SCOPED_TRACE(op.name);
        for (const std::u16string_view text : kTextsWithNul) {
            SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
            fakegen::clear_log();
            const WString host = host_string(text);
            EXPECT_EQ(op.read(cpu.get(), host.get()), KXCPU_BAD_DEVICE);
            EXPECT_EQ(generator_calls(), 0u);
            EXPECT_EQ(host.view(), text);
        }
        // The same reader without the NUL reaches the generator.
        const WString plain = host_string(u"D100");
        op.read(cpu.get(), plain.get());
        const bool rewrite_only = std::string_view(op.name) == "ExtendedFileRegisterConvert";
        EXPECT_EQ(generator_calls(), rewrite_only ? 0u : 1u);
    }
}

// PointCountSplit takes a NUL-terminated text, not a host string: it reads up
// to the NUL.
TEST(HostString, PointCountSplitReadsUpToTheNul) {
    const HostCpu cpu(CommunicationCPUVA);
    const char16_t text[] = u"5\tD1\0\tX";
    std::int32_t prefix = 0;
    kx_wstr rest = nullptr;
    EXPECT_EQ(cpu.ops().PointCountSplit(cpu.get(), text, &prefix, &rest), KXCPU_OK);
    EXPECT_EQ(prefix, 5);
    EXPECT_EQ(WString::adopt(rest).view(), u"D1");
}

}  // namespace
