// DeviceSizeCheckConvert (operation 14) through its export, with the fake
// code generator library scripted per case.
#include <gtest/gtest.h>

#include <string>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "support/device_records.hpp"
#include "support/host_cpu.hpp"
#include "support/host_text.hpp"
#include "text_cases.hpp"

namespace kx::series::test {
namespace {

using kx::test::host_string;
using kx::test::HostCpu;

// What a failed call must leave in the host's record.
constexpr DevCode kUntouched{0xAA, 0xAA, 0xAAAAAAAAu, 0xAAAAAAAAu};

// The fixture splits each test in two: the body scripts what the generator answers, and convert
// makes the call and checks the host's string. What the body then compares is the result code, the
// record and the calls the fake logged.
class SizeCheckConvert : public ::testing::Test {
protected:
    SizeCheckConvert() {
        fakegen::reset();
        fakegen::use_registry();
    }

    // The result for the host string of text; *record as the call left it.
    std::uint32_t convert(const HostCpu& cpu, std::u16string_view text, DevCode* record) {
        const WString host = host_string(text);
        // The call gets the address of a second handle while host keeps the ownership. A replaced
        // string would make the two handles differ, and a write into the string would show in the
        // view.
        const kx_wstr word = host.get();
        const std::uint32_t result = DeviceSizeCheckConvert(cpu.get(), &word, record);
        EXPECT_EQ(word, host.get()) << "the host's string is never replaced";
        EXPECT_EQ(host.view(), text);
        return result;
    }

    fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
};

TEST_F(SizeCheckConvert, AdjustsTheRecordTheGeneratorFilled) {
    struct Case {
        DevCode generated;
        DevCode received;
    };
    // The third value survives only with 0x23 first, 0xD0 second, at least 10000 third and 0x3E0
    // to 0x3FF fourth; one step outside, such as 9999, 0x3DF or 0x400, turns it into 0. When the
    // first two values are equal, everything behind the first becomes 0, as in 0x20, 0x20, 100, 7.
    const Case cases[] = {
        {{0x23, 0xD0, 10000, 0x3E0}, {0x23, 0xD0, 10000, 0x3E0}},
        {{0x23, 0xD0, 10000, 0x3FF}, {0x23, 0xD0, 10000, 0x3FF}},
        {{0x23, 0xD0, 0xFFFFFFFFu, 0x3E0}, {0x23, 0xD0, 0xFFFFFFFFu, 0x3E0}},
        {{0x23, 0xD0, 9999, 0x3E0}, {0x23, 0xD0, 0, 0x3E0}},
        {{0x23, 0xD0, 10000, 0x3DF}, {0x23, 0xD0, 0, 0x3DF}},
        {{0x23, 0xD0, 10000, 0x400}, {0x23, 0xD0, 0, 0x400}},
        {{0x22, 0xD0, 10000, 0x3E0}, {0x22, 0xD0, 0, 0x3E0}},
        {{0x23, 0xD1, 10000, 0x3E0}, {0x23, 0xD1, 0, 0x3E0}},
        {{0x20, 0x20, 100, 7}, {0x20, 0, 0, 0}},
        {{0x23, 0x23, 10000, 0x3E0}, {0x23, 0, 0, 0}},
        {{0xD0, 0xD0, 10000, 0x3E0}, {0xD0, 0, 0, 0}},
        {{0x20, 0xD1, 100, 2}, {0x20, 0xD1, 0, 2}},
        {{0x20, 0, 100, 0}, {0x20, 0, 0, 0}},
    };
    const HostCpu cpu(CommunicationCPUVA);
    cpu.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.generated));
        gen.on("ChangeTextToDevcode").dev(c.generated);
        DevCode record = kUntouched;
        EXPECT_EQ(convert(cpu, u"U3E0\\G10000", &record), KXCPU_OK);
        EXPECT_EQ(record, c.received);
        // Fixes the order of steps: adjusting first would have asked about 0x20, 0, 0, 0 where the
        // generator had filled in 0x20, 0x20, 100, 7.
        EXPECT_EQ(gen.last("CheckDeviceKind").dev, c.generated)
            << "the kind is asked of the record as generated";
        EXPECT_EQ(convert(cpu, u"U3E0\\G10000", nullptr), KXCPU_OK) << "null record";
    }
    // The last logged call comes from the null record round, so this also shows that the text and
    // option are passed on when the host wants no record.
    const fakegen::Call call = gen.last("ChangeTextToDevcode");
    EXPECT_EQ(call.text, u"U3E0\\G10000");
    EXPECT_TRUE(call.text_terminated);
    EXPECT_EQ(call.option, KX_GEN_OPTION_DEVCODE);
}

TEST_F(SizeCheckConvert, PreparesTheTextBeforeTheGenerator) {
    // One D and 98 digits make 99 units, the longest text that gets through; the next row adds one
    // unit and is refused.
    const std::u16string t99 = u"D" + std::u16string(98, u'1');
    struct Case {
        std::u16string text;
        std::uint32_t result;
        std::u16string reaching;  // the text the generator gets; empty: not called
    };
    // The rewritten rows follow block * 32768 + number: ER2\R5 is 2 * 32768 + 5 = 65541. Refused
    // texts stop before the generator and leave the record alone.
    const Case cases[] = {
        {t99, KXCPU_OK, t99},
        {t99 + u"1", KXCPU_BAD_DEVICE, u""},
        {u"ER2\\R5", KXCPU_OK, u"ZR65541"},
        {u"ER2\\R5SZ3", KXCPU_OK, u"ZR65541SZ3"},
        {u"ER65535\\R0", KXCPU_BAD_BLOCK, u""},
        {u"ER2\\D0", KXCPU_BAD_DEVICE, u""},
        {u"ER0\\R40000", KXCPU_BAD_NUMBER, u""},
        {u"ER0\\R32767", KXCPU_OK, u"ZR32767"},  // a count of 0 is not cut
        // A number prefix goes on as written, unsplit and unrewritten.
        {u"5\tD100", KXCPU_OK, u"5\tD100"},
        {u"5\tER1\\R0", KXCPU_OK, u"5\tER1\\R0"},
    };
    const HostCpu cpu(CommunicationCPUVA);
    cpu.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text));
        // Both the count and the last call below must belong to this case, not to the one before
        // it.
        fakegen::clear_log();
        DevCode record = kUntouched;
        EXPECT_EQ(convert(cpu, c.text, &record), c.result);
        if (c.reaching.empty()) {
            EXPECT_EQ(gen.count("ChangeTextToDevcode"), 0u);
            EXPECT_EQ(record, kUntouched);
        } else {
            EXPECT_EQ(gen.last("ChangeTextToDevcode").text, c.reaching);
            EXPECT_TRUE(gen.last("ChangeTextToDevcode").text_terminated);
        }
    }
}

TEST_F(SizeCheckConvert, MapsGeneratorFailures) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the fake reaches
        // them as the argument.
        void (*script)(const fakegen::Fake&);
        std::uint32_t result;
        bool asks_kind;
    };
    // The generator's own code is not handed to the host. A failing text conversion becomes
    // KXCPU_BAD_NUMBER even when the library answers KXCPU_BAD_DEVICE, while a failing kind check,
    // or a kind flag of 0, becomes KXCPU_BAD_DEVICE.
    const Case cases[] = {
        {"devcode fails", [](const fakegen::Fake& g) { g.on("ChangeTextToDevcode").answer(0x1234); },
         KXCPU_BAD_NUMBER, false},
        {"devcode answers 0x1802001",
         [](const fakegen::Fake& g) { g.on("ChangeTextToDevcode").answer(KXCPU_BAD_DEVICE); },
         KXCPU_BAD_NUMBER, false},
        {"kind fails", [](const fakegen::Fake& g) { g.on("CheckDeviceKind").answer(0x4321); },
         KXCPU_BAD_DEVICE, true},
        {"kind flag 0", [](const fakegen::Fake& g) { g.on("CheckDeviceKind").flag(0); },
         KXCPU_BAD_DEVICE, true},
    };
    const HostCpu cpu(CommunicationCPUVA);
    cpu.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the failure scripted by the previous case; a devcode failure left in force would
        // keep the kind cases from ever asking for the kind.
        fakegen::reset();
        gen.on("ChangeTextToDevcode").dev({0x20, 0, 100, 0});
        c.script(gen);
        DevCode record = kUntouched;
        EXPECT_EQ(convert(cpu, u"D100", &record), c.result);
        // Holds for the kind failures too, where the generator had already delivered a record, so
        // the host's record may be written only after the kind check has passed.
        EXPECT_EQ(record, kUntouched);
        EXPECT_EQ(gen.count("CheckDeviceKind"), c.asks_kind ? 1u : 0u);
    }
}

TEST_F(SizeCheckConvert, BeforeTheGeneratorIsOpened) {
    const HostCpu cpu(CommunicationCPUVA);
    DevCode record = kUntouched;
    // A text that passes the text checks fails for want of a generator with KXCPU_BAD_NUMBER. The
    // block and length checks come earlier and need no generator, so the two calls after the next
    // keep their own codes.
    EXPECT_EQ(convert(cpu, u"D100", &record), KXCPU_BAD_NUMBER);
    EXPECT_EQ(convert(cpu, u"ER2\\R5", &record), KXCPU_BAD_NUMBER);
    EXPECT_EQ(convert(cpu, u"ER65535\\R0", &record), KXCPU_BAD_BLOCK);
    EXPECT_EQ(convert(cpu, std::u16string(100, u'D'), &record), KXCPU_BAD_DEVICE);
    EXPECT_EQ(record, kUntouched);
    EXPECT_EQ(gen.count("ChangeTextToDevcode"), 0u);
}

TEST_F(SizeCheckConvert, ANullStringPointerReadsAsTheEmptyString) {
    const HostCpu cpu(CommunicationCPUVA);
    cpu.open();
    EXPECT_EQ(DeviceSizeCheckConvert(cpu.get(), nullptr, nullptr), KXCPU_OK);
    EXPECT_EQ(gen.last("ChangeTextToDevcode").text, u"");
    EXPECT_TRUE(gen.last("ChangeTextToDevcode").text_terminated);
}

}  // namespace
}  // namespace kx::series::test
