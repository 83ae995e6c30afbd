// What the CPU object gets from the default registry: the reference library
// behind each of the three generator keys, nothing before DeviceCheckTableMake2
// has opened it, the NOP code; and the VN70 model, whose file register
// limits are 0.
#include <gtest/gtest.h>

#include "expectations.hpp"
#include "kxcodegen_reference.h"
#include "opened_cpu_test.hpp"

namespace kx::end_to_end::test {
namespace {

using namespace code;

class EndToEndGeneratorKeys : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(EndToEndGeneratorKeys, EachCpuTypeConvertsWithTheReferenceLibrary) {
    HostCpu cpu;
    cpu.open(GetParam());
    const Conversion er = convert(cpu.get(), kDetail, u"ER2\\R5");
    EXPECT_EQ(er.result, KXCPU_OK);
    EXPECT_EQ(er.record, edev(ZR, ZR, 5, 1));
    EXPECT_EQ(er.address_word, 5u);
    const CheckOutcome j = check_convert(cpu.get(), kCheck, u"J1\\W10", 0);
    EXPECT_EQ(j.result, KXCPU_OK);
    EXPECT_EQ(printable(j.result_text), "J1\\W");
    EXPECT_EQ(j.radix, 16u);
    EXPECT_EQ(size_check_convert(cpu.get(), u"U3E0\\G10000").record, dev(G, U_, 10000, 0x3E0));
    EXPECT_EQ(GetNopCodeData(cpu.get()), KX_CG_NOP_CODE);
}

INSTANTIATE_TEST_SUITE_P(MainPktTl, EndToEndGeneratorKeys,
                         ::testing::Values(kMainCpuType, kPktCpuType, kTlCpuType));

TEST(EndToEndCpuObject, NothingConvertsBeforeTheGeneratorIsOpened) {
    HostCpu cpu;
    EXPECT_EQ(convert(cpu.get(), kConvert, u"D100").result, KXCPU_BAD_DEVICE);
    EXPECT_EQ(check_convert(cpu.get(), kCheck, u"D100", 0).result, KXCPU_BAD_DEVICE);
    EXPECT_EQ(size_check_convert(cpu.get(), u"D100").result, KXCPU_BAD_NUMBER);
    EXPECT_EQ(text_of(cpu.get(), edev(D, 0, 100)).result, KXCPU_NO_GENERATOR);
    cpu.open();
    EXPECT_EQ(convert(cpu.get(), kConvert, u"D100").result, KXCPU_OK);
}

// With both limits 0 every ZR text fails the range-checked conversions and
// every ER text the block check; the unchecked conversions take ZR0.
TEST(EndToEndCpuObject, VN70RefusesFileRegistersInRangeCheckedConversions) {
    HostCpu cpu(CommunicationCPUVN70);
    cpu.open();
    const ConversionCase conversions[] = {
        {u"ZR0", kRangeChecked, KXCPU_BAD_NUMBER},
        {u"ZR0", kUnchecked, KXCPU_OK, edev(ZR, 0, 0), 2, 0},
        {u"ER0\\R0", kAllRoutes, KXCPU_BAD_BLOCK},
        {u"R100", kAllRoutes, KXCPU_OK, edev(R, 0, 100), 2, 100},
        {u"D100", kAllRoutes, KXCPU_OK, edev(D, 0, 100), 2, 100},
    };
    expect_conversions(cpu.get(), conversions);
    const CheckCase checks[] = {
        {u"ZR0", kRangeCheckedChecks, 0, KXCPU_BAD_NUMBER},
        {u"ZR0", kUncheckedChecks, 0, KXCPU_OK, u"ZR", 10, 2, 0},
        {u"ZR0", kCheck, 1, KXCPU_BAD_NUMBER},
        {u"ZR0", kCheckNoRangeCheck, 1, KXCPU_OK, u"ZR", 10, 2, 0},
    };
    expect_check_converts(cpu.get(), checks);
    EXPECT_EQ(size_check_convert(cpu.get(), u"ZR0").record, dev(ZR, 0, 0, 0));
    EXPECT_EQ(size_check_convert(cpu.get(), u"ER0\\R0").result, KXCPU_BAD_BLOCK);
}

}  // namespace
}  // namespace kx::end_to_end::test
