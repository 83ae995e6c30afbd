// The exports through the reference code generator library, with every
// allocation of each call failing in turn (the plug-in's, the platform's and
// the library's alike): each answers what it answers with memory to spare,
// or its documented failure with the outputs it documents, and leaks nothing.
// The operations that allocate nothing show it by reaching no allocation.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "failure_loop.hpp"
#include "kxcodegen_reference.h"
#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "support/cpu_types.hpp"
#include "support/host_conversion.hpp"
#include "support/host_cpu.hpp"
#include "support/host_request.hpp"

namespace {

using kx::test::CpuPtr;
using kx::test::HostRequest;
using kx::test::kUnwrittenText;

// What one call gave the host: its result, the host string it writes
// (ResultText, the text of a record) and every other output, as bytes.
struct Outcome {
    std::uint32_t result = 0;
    std::u16string text;
    std::string outputs;
    bool operator==(const Outcome&) const = default;
};

template <class T>
void append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

using CheckConvert = std::uint32_t (*)(void*, DeviceCheckConvertRequest*);

// Makes the export call (and nothing else: the request is prepared before
// and read after), with allocations failing or not.
using Calling = std::function<std::uint32_t(const std::function<std::uint32_t()>&)>;
const Calling kPlainly = [](const std::function<std::uint32_t()>& call) { return call(); };

Outcome check_convert(const Calling& calling, void* cpu, CheckConvert check, std::u16string_view text,
                      std::uint32_t detail) {
    HostRequest request(text, detail, 10);
    const kx::WString held = kx::WString::share(request->ResultText); // so the text needs a new string
    const std::uint32_t result = calling([&] { return check(cpu, request.get()); });
    Outcome outcome{result, request.result_text(), {}};
    append(outcome.outputs, request->PointCount);
    append(outcome.outputs, request->AddressWord);
    append(outcome.outputs, request->AccessSize);
    append(outcome.outputs, request->Radix);
    return outcome;
}

Outcome device_convert(const Calling& calling, void* cpu, bool ex, std::uint32_t kind,
                       std::u16string_view designation) {
    const kx::WString text = kx::WString::from_utf16(designation);
    kx::test::HostConversion conversion(text.get(), 10);
    Outcome outcome{calling([&] { return conversion.run(cpu, kind, ex); }), {}, {}};
    append(outcome.outputs, conversion.record_bytes());
    append(outcome.outputs, conversion.points());
    append(outcome.outputs, conversion.access_size());
    append(outcome.outputs, conversion.address_word());
    return outcome;
}

// DeviceConvert kind 3, into a host string that holds "unwritten" and that
// the host holds a second reference to, so the text needs a new string.
Outcome text_of(const Calling& calling, void* cpu, EDevCode record) {
    kx_wstr text = kx_wstr_from_utf16(kUnwrittenText.data(), kUnwrittenText.size());
    const kx::WString held = kx::WString::share(text);
    std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&text),
                                                  reinterpret_cast<std::uintptr_t>(&record)};
    DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
    const std::uint32_t result = calling([&] { return DeviceConvert(cpu, &request); });
    const kx::WString owned = kx::WString::adopt(text);
    return {result, std::u16string(owned.view()), {}};
}

Outcome size_check(const Calling& calling, void* cpu, std::u16string_view designation) {
    const kx::WString text = kx::WString::from_utf16(designation);
    const kx_wstr text_word = text.get();
    DevCode record{};
    Outcome outcome{calling([&] { return DeviceSizeCheckConvert(cpu, &text_word, &record); }), {}, {}};
    append(outcome.outputs, record);
    return outcome;
}

// RadixConvert takes its text by value and releases it.
Outcome radix(const Calling& calling, void* cpu, std::u16string_view digits) {
    std::int32_t number = -1;
    kx_wstr text = kx::WString::from_utf16(digits).release();
    Outcome outcome{calling([&] { return RadixConvert(cpu, text, 16, &number); }), {}, {}};
    append(outcome.outputs, number);
    return outcome;
}

Outcome set_cpu_data(const Calling& calling, void* cpu, std::uint32_t key) {
    std::array<std::uint8_t, KXCPU_HANDSHAKE_RECORD_BYTES> record;
    record.fill(0xC3);
    Outcome outcome{calling([&] { return SetCpuData(cpu, key, record.data()); }), {}, {}};
    append(outcome.outputs, record);
    return outcome;
}

// The monitor sequence of D100's record, held as four words.
Outcome sequence(const Calling& calling, void* cpu) {
    std::array<std::uint32_t, 4> words = {0x20, 100, 0, 0};
    const std::uint32_t result = calling(
        [&] { return DeviceSequenceConvert(cpu, 1, &words[0], &words[1], &words[2], &words[3], 0, 0); });
    Outcome outcome{result, {}, {}};
    append(outcome.outputs, words);
    return outcome;
}

struct Operation {
    const char* name;
    std::function<Outcome(const Calling&, void*)> call;
    // It allocates a host string: when that fails it answers 0x1800002 and
    // leaves the string as it was.
    bool allocates = false;
};

using Call = std::function<Outcome(const Calling&, void*)>;
Call checking(CheckConvert check, std::u16string_view text, std::uint32_t detail) {
    return [=](const Calling& calling, void* cpu) { return check_convert(calling, cpu, check, text, detail); };
}
Call converting(bool ex, std::uint32_t kind, std::u16string_view text) {
    return [=](const Calling& calling, void* cpu) { return device_convert(calling, cpu, ex, kind, text); };
}
template <class... Args>
Call calling(Outcome (*helper)(const Calling&, void*, Args...), std::type_identity_t<Args>... args) {
    return [=](const Calling& how, void* cpu) { return helper(how, cpu, args...); };
}

const Operation kOperations[] = {
    {"DeviceCheckConvert", checking(DeviceCheckConvert, u"12\tU3E0\\G10", 1), true},
    {"DeviceCheckConvertEX", checking(DeviceCheckConvertEX, u"12\tJ1\\W10", 0), true},
    {"DeviceCheckConvertNoRangeCheck", checking(DeviceCheckConvertNoRangeCheck, u"ER2\\R5", 1), true},
    {"DeviceCheckConvertNoRangeCheckEX", checking(DeviceCheckConvertNoRangeCheckEX, u"D100", 0), true},
    {"DeviceConvert kind 3", calling(text_of, {0x20, 0, 100, 0, 0, 0, 0, 0}), true},
    {"DeviceConvert kind 0", converting(false, KXCPU_KIND_CONVERT, u"5\tD100")},
    {"DeviceConvert kind 1", converting(false, KXCPU_KIND_DETAIL, u"ER2\\R5")},
    {"DeviceConvert kind 11", converting(false, KXCPU_KIND_DETAIL_NO_RANGE_CHECK, u"U3E0\\G10")},
    {"DeviceConvertEX kind 10", converting(true, KXCPU_KIND_NO_RANGE_CHECK, u"X1F")},
    {"DeviceSizeCheckConvert", calling(size_check, u"ER2\\R5")},
    {"RadixConvert", calling(radix, u"12A")},
    {"SetCpuData identify", calling(set_cpu_data, KXCPU_HANDSHAKE_KEY_IDENTIFY)},
    {"SetCpuData records", calling(set_cpu_data, KXCPU_HANDSHAKE_KEY_RECORDS)},
    {"SetCpuData unknown key", calling(set_cpu_data, 0x4B5800FFu)},
    {"DeviceSequenceConvert", calling(sequence)},
};

class ReferenceGeneratorAllocationFailure : public ::testing::Test {
protected:
    void SetUp() override {
        fakegen::reset();
        ASSERT_EQ(kx_registry_use_file(KX_REFERENCE_REGISTRY), 0);
    }

    static CpuPtr opened_cpu() {
        CpuPtr cpu(CommunicationCPUVA());
        if (cpu) DeviceCheckTableMake2(cpu.get(), nullptr, kx::test::kMainCpuType);
        return cpu;
    }
};

TEST_F(ReferenceGeneratorAllocationFailure, EachExportAnswersAsWithMemoryOrNoMemory) {
    const CpuPtr cpu = opened_cpu();
    ASSERT_NE(cpu, nullptr);
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        const Outcome expected = operation.call(kPlainly, cpu.get());
        EXPECT_EQ(expected.result, KXCPU_OK);
        bool allocated = false;
        kxtest::for_each_failing_allocation([&](kxtest::FailureRun& run) {
            const Calling failing = [&](const std::function<std::uint32_t()>& call) { return run.failing(call); };
            const Outcome outcome = operation.call(failing, cpu.get());
            allocated = allocated || run.failed();
            if (!run.failed() || outcome == expected) return;
            EXPECT_EQ(outcome.result, KXCPU_NO_MEMORY);
            EXPECT_EQ(outcome.text, kUnwrittenText);
        });
        EXPECT_EQ(allocated, operation.allocates);
    }
}

// The library's ObjectNew and its task memory for the NOP code: a factory
// gives null, or an object that converts, or, when discovery or the
// library's ObjectNew ran out of memory, one that answers 0x4000004 or the
// library's refusal of a null handle. GetNopCodeData gives the library's
// code or the default, which are the same word.
TEST_F(ReferenceGeneratorAllocationFailure, GeneratorObjectAndNopCode) {
    kxtest::for_each_failing_allocation([&](kxtest::FailureRun& run) {
        const CpuPtr cpu(run.failing([] { return CommunicationCPUVA(); }));
        if (!cpu) return;
        DeviceCheckTableMake2(cpu.get(), nullptr, kx::test::kMainCpuType);
        const std::uint32_t result = device_convert(kPlainly, cpu.get(), false, KXCPU_KIND_CONVERT, u"D100").result;
        EXPECT_TRUE(result == KXCPU_OK || result == KXCPU_NO_GENERATOR || result == KXCPU_BAD_DEVICE)
            << std::hex << result;
    });
    std::size_t failed_runs = 0;
    kxtest::for_each_failing_allocation([&](kxtest::FailureRun& run) {
        const CpuPtr cpu = opened_cpu();
        EXPECT_EQ(run.failing([&] { return GetNopCodeData(cpu.get()); }), KX_CG_NOP_CODE);
        failed_runs += run.failed() ? 1 : 0;
    });
    EXPECT_GT(failed_runs, 0u) << "the library's task memory";
}

}  // namespace
