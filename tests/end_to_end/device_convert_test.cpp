// DeviceConvert kinds 0, 1, 10, 11 and DeviceConvertEX kinds 0, 10 with the
// reference code generator library and its default ranges, one table per
// device family.
#include <gtest/gtest.h>

#include <string>

#include "expectations.hpp"
#include "opened_cpu_test.hpp"

namespace kx::end_to_end::test {
namespace {

using namespace code;

constexpr std::uint8_t kPrefixed = KX_EXT_PREFIXED;

class EndToEndDeviceConvert : public OpenedCpuTest {};

TEST_F(EndToEndDeviceConvert, BitDevices) {
    const ConversionCase cases[] = {
        {u"M16", kAllRoutes, kOk, edev(M, 0, 16), 1, 16},
        {u"M8", kWordBoundary, kBadNumber},
        {u"M8", kAllRoutes & ~kWordBoundary, kOk, edev(M, 0, 8), 1, 8},
        {u"x1f0", kAllRoutes, kOk, edev(X, 0, 0x1F0), 1, 0x1F0},
        {u"M8192", kRangeChecked, kBadNumber},  // M has 8192 points
        {u"M8192", kUnchecked, kOk, edev(M, 0, 8192), 1, 8192},
        {u"BL32", kAllRoutes, kOk, edev(BL, 0, 32), 1, 32},
        // The long timer and counter contacts LTC, LTS, LSTC, LSTS are refused
        // by the kind forms alone; LCC is not among them.
        {u"LTC0", kKindRoutes, kBadDevice},
        {u"LTC0", kDetailRoutes, kOk, edev(LTC, 0, 0), 1, 0},
        {u"LSTS32", kKindRoutes, kBadDevice},
        {u"LSTS32", kDetailRoutes, kOk, edev(LSTS, 0, 32), 1, 32},
        {u"LCC16", kAllRoutes, kOk, edev(LCC, 0, 16), 1, 16},
    };
    expect_conversions(cpu.get(), cases);
}

TEST_F(EndToEndDeviceConvert, WordDevices) {
    const ConversionCase cases[] = {
        {u"D100", kAllRoutes, kOk, edev(D, 0, 100), 2, 100},
        {u"d0100", kAllRoutes, kOk, edev(D, 0, 100), 2, 100},
        {u"D12287", kAllRoutes, kOk, edev(D, 0, 12287), 2, 12287},
        {u"D12288", kRangeChecked, kBadNumber},
        {u"D12288", kUnchecked, kOk, edev(D, 0, 12288), 2, 12288},
        {u"W1F", kAllRoutes, kOk, edev(W, 0, 0x1F), 2, 0x1F},
        {u"SW7FF", kAllRoutes, kOk, edev(SW, 0, 0x7FF), 2, 0x7FF},
        {u"FD4", kAllRoutes, kOk, edev(FD, 0, 4), 2, 4},
        {u"Z20", kRangeChecked, kBadNumber},
        {u"Z20", kUnchecked, kOk, edev(Z, 0, 20), 2, 20},
        {u"Q10", kAllRoutes, kOk, edev(Q, 0, 0x10), 2, 0x10},
        {u"GV:5", kAllRoutes, kOk, edev(GV, 0, 5), 2, 5},
    };
    expect_conversions(cpu.get(), cases);
}

TEST_F(EndToEndDeviceConvert, TimersAndCounters) {
    const ConversionCase cases[] = {
        {u"TS16", kAllRoutes, kOk, edev(TS, 0, 16), 1, 16},
        {u"TN5", kAllRoutes, kOk, edev(TN, 0, 5), 2, 5},
        {u"STN7", kAllRoutes, kOk, edev(STN, 0, 7), 2, 7},
        {u"CN1023", kAllRoutes, kOk, edev(CN, 0, 1023), 2, 1023},
        {u"CN1024", kRangeChecked, kBadNumber},
        {u"CN1024", kUnchecked, kOk, edev(CN, 0, 1024), 2, 1024},
        {u"LTN10", kAllRoutes, kOk, edev(LTN, 0, 10), 4, 10},
        {u"LSTN2", kAllRoutes, kOk, edev(LSTN, 0, 2), 4, 2},
        {u"LCN3", kAllRoutes, kOk, edev(LCN, 0, 3), 3, 3},
        {u"LZ1", kAllRoutes, kOk, edev(LZ, 0, 1), 3, 1},
        {u"LZ2", kRangeChecked, kBadNumber},
        {u"LZ2", kUnchecked, kOk, edev(LZ, 0, 2), 3, 2},
    };
    expect_conversions(cpu.get(), cases);
}

// U and J texts take their address word from ExtNumber >> 12, which the
// library keeps at 0: the address word is the device number.
TEST_F(EndToEndDeviceConvert, ModuleAndNetworkQualifiers) {
    const ConversionCase cases[] = {
        {u"U3E0\\G10", kAllRoutes, kOk, edev(G, U_, 10, 0x3E0), 2, 10},
        {u"u3e0\\g10", kAllRoutes, kOk, edev(G, U_, 10, 0x3E0), 2, 10},
        {u"U1\\HG20", kAllRoutes, kOk, edev(HG, U_, 20, 1), 2, 20},
        {u"UFFF\\G65535", kAllRoutes, kOk, edev(G, U_, 65535, 0xFFF), 2, 65535},
        {u"U1000\\G0", kAllRoutes, kBadDevice},
        {u"G10", kAllRoutes, kBadDevice},
        {u"U1\\D10", kAllRoutes, kBadDevice},
        {u"J1\\W10", kAllRoutes, kOk, edev(W, J_, 0x10, 1), 2, 0x10},
        {u"J2\\X1F", kWordBoundary, kBadNumber},
        {u"J2\\X1F", kAllRoutes & ~kWordBoundary, kOk, edev(X, J_, 0x1F, 2), 1, 0x1F},
        {u"J4095\\B0", kAllRoutes, kOk, edev(B, J_, 0, 4095), 1, 0},
        {u"J4096\\W0", kAllRoutes, kBadDevice},
        {u"J1\\D10", kAllRoutes, kBadDevice},
        {u"J1\\W2000", kRangeChecked, kBadNumber},  // W's 8192 points
        {u"BL1\\S16", kAllRoutes, kOk, edev(S, BL_, 16, 1), 1, 16},
    };
    expect_conversions(cpu.get(), cases);
}

// A qualifier written without its number takes the number prefix: whole in
// the kind forms, its low 16 bits in the detail forms. The EX forms apply a
// prefix to any record that has no qualifier. The address word's text tests
// see the prefix digits first.
TEST_F(EndToEndDeviceConvert, NumberPrefixes) {
    const ConversionCase cases[] = {
        {u"U\\G10", kAllRoutes, kOk, edev(G, 0, 10, 0, kPrefixFlag), 2, 10},
        {u"J\\W10", kAllRoutes, kOk, edev(W, 0, 0x10, 0, kPrefixFlag), 2, 0x10},
        {u"5\tU\\G10", kAllRoutes, kOk, edev(G, kPrefixed, 10, 5, kPrefixFlag), 2, 10},
        {u"\tU\\G10", kAllRoutes, kOk, edev(G, kPrefixed, 10, 0, kPrefixFlag), 2, 10},
        {u"2\tJ\\W10", kAllRoutes, kOk, edev(W, kPrefixed, 0x10, 2, kPrefixFlag), 2, 0x10},
        {u"3\tBL\\S16", kAllRoutes, kOk, edev(S, kPrefixed, 16, 3, kPrefixFlag), 1, 16},
        {u"70000\tU\\G10", kKindRoutes, kOk, edev(G, kPrefixed, 10, 70000, kPrefixFlag), 2, 10},
        {u"70000\tU\\G10", kDetailRoutes, kOk, edev(G, kPrefixed, 10, 70000 & 0xFFFF, kPrefixFlag),
         2, 10},
        {u"5\tD100", kAllRoutes & ~kEXRoutes, kOk, edev(D, 0, 100), 2, 100},
        {u"5\tD100", kEXRoutes, kOk, edev(D, kPrefixed, 100, 5), 2, 100},
        {u"-1\tD100", kAllRoutes, kOk, edev(D, 0, 100), 2, 100},
        {u"5\tU3E0\\G10", kAllRoutes & ~kEXRoutes, kOk, edev(G, U_, 10, 0x3E0), 2, 10},
        {u"5\tU3E0\\G10", kEXRoutes, kBadDevice},
        {u"7\tER2\\R5", kAllRoutes & ~kEXRoutes, kOk, edev(ZR, ZR, 5, 1), 2, 65541},
        {u"7\tER2\\R5", kEXRoutes, kBadDevice},
        {u"5\t", kAllRoutes, kBadDevice},
    };
    expect_conversions(cpu.get(), cases);
}

// R and ZR above 65535 split the number over ExtNumber (high 16 bits) and
// DeviceNumber; ZR texts are checked against the file register limit
// 0x7FFFFFFF; ER<block>\R<number> is converted as ZR<block * 32768 + number>
// with the number within its block as address word.
TEST_F(EndToEndDeviceConvert, FileRegisters) {
    const ConversionCase cases[] = {
        {u"R100", kAllRoutes, kOk, edev(R, 0, 100), 2, 100},
        {u"R32768", kRangeChecked, kBadNumber},
        {u"R32768", kUnchecked, kOk, edev(R, 0, 32768), 2, 32768},
        {u"R70000", kRangeChecked, kBadNumber},
        {u"R70000", kUnchecked, kOk, edev(R, R, 4464, 1), 2, 70000},
        {u"ZR100", kAllRoutes, kOk, edev(ZR, 0, 100), 2, 100},
        {u"ZR65535", kAllRoutes, kOk, edev(ZR, 0, 65535), 2, 65535},
        {u"ZR65536", kAllRoutes, kOk, edev(ZR, ZR, 0, 1), 2, 65536},
        {u"ZR65541", kAllRoutes, kOk, edev(ZR, ZR, 5, 1), 2, 65541},
        {u"ZR2147483646", kAllRoutes, kOk, edev(ZR, ZR, 0xFFFE, 0x7FFF), 2, 0x7FFFFFFE},
        {u"ZR2147483647", kRangeChecked, kBadNumber},
        {u"ZR2147483647", kUnchecked, kOk, edev(ZR, ZR, 0xFFFF, 0x7FFF), 2, 0x7FFFFFFF},
        {u"ER2\\R5", kAllRoutes, kOk, edev(ZR, ZR, 5, 1), 2, 5},
        {u"ER1\\R100", kAllRoutes, kOk, edev(ZR, 0, 32868), 2, 100},
        {u"ER0\\R0", kAllRoutes, kOk, edev(ZR, 0, 0), 2, 0},
        {u"ER65534\\R32767", kAllRoutes, kOk, edev(ZR, ZR, 0x7FFF, 0x7FFF), 2, 0x7FFF},
        {u"ER65535\\R0", kAllRoutes, kBadBlock},
        {u"ER2\\D0", kAllRoutes, kBadDevice},
        {u"ER0\\R32768", kAllRoutes, kBadNumber},
        {u"er2\\R5", kAllRoutes, kBadDevice},  // not rewritten: no qualifier "ER2"
        {u"ER2\\R5Z3", kKindRoutes, kBadDevice},
        {u"ER2\\R5Z3", kDetailRoutes, kOk, edev(ZR, ZR, 5, 1, kIndexFlag, 3), 2, 5},
    };
    expect_conversions(cpu.get(), cases);
}

// The kind forms refuse every suffix; the detail forms carry the flags, the
// index register number (checked against Z's 20 points) and the bit number.
TEST_F(EndToEndDeviceConvert, BitOfWordAndIndexSuffixes) {
    const ConversionCase cases[] = {
        {u"D100.5", kKindRoutes, kBadDevice},
        {u"D100.5", kDetailRoutes, kOk, edev(D, 0, 100, 0, kBitFlag, 0, 5), 2, 100},
        {u"D100Z2", kKindRoutes, kBadDevice},
        {u"D100Z2", kDetailRoutes, kOk, edev(D, 0, 100, 0, kIndexFlag, 2), 2, 100},
        {u"d0100.fz19", kKindRoutes, kBadDevice},
        {u"d0100.fz19", kDetailRoutes, kOk, edev(D, 0, 100, 0, kBitFlag | kIndexFlag, 19, 0xF), 2,
         100},
        {u"D100Z20", kDetail, kBadNumber},
        {u"D100Z20", kDetailNoRangeCheck, kOk, edev(D, 0, 100, 0, kIndexFlag, 20), 2, 100},
        {u"TN5.F", kKindRoutes, kBadDevice},
        {u"TN5.F", kDetailRoutes, kOk, edev(TN, 0, 5, 0, kBitFlag, 0, 0xF), 2, 5},
        {u"U3E0\\G10.1", kDetailRoutes, kOk, edev(G, U_, 10, 0x3E0, kBitFlag, 0, 1), 2, 10},
        {u"M16Z1", kKindRoutes, kBadDevice},
        {u"M16Z1", kDetailRoutes, kOk, edev(M, 0, 16, 0, kIndexFlag, 1), 1, 16},
        {u"M16.1", kAllRoutes, kBadDevice},
        {u"LTN10.1", kAllRoutes, kBadDevice},
        {u"D100.5.6", kAllRoutes, kBadDevice},
    };
    expect_conversions(cpu.get(), cases);
}

TEST_F(EndToEndDeviceConvert, Constants) {
    const ConversionCase cases[] = {
        {u"K100", kAllRoutes, kOk, edev(K, 0, 100), 2, 100},
        {u"K65535", kAllRoutes, kOk, edev(K, 0, 65535), 2, 65535},
        {u"K65536", kAllRoutes, kOk, edev(K, 0, 65536), 3, 65536},
        {u"H1F", kAllRoutes, kOk, edev(H, 0, 0x1F), 2, 0x1F},
        {u"hffffffff", kAllRoutes, kOk, edev(H, 0, 0xFFFFFFFF), 3, 0xFFFFFFFF},
        {u"K4294967296", kAllRoutes, kBadDevice},
        {u"K1Z1", kAllRoutes, kBadDevice},
    };
    expect_conversions(cpu.get(), cases);
}

TEST_F(EndToEndDeviceConvert, MalformedTexts) {
    const ConversionCase cases[] = {
        {u"", kAllRoutes, kBadDevice},     {u"D", kAllRoutes, kBadDevice},
        {u"D 100", kAllRoutes, kBadDevice}, {u"D1A", kAllRoutes, kBadDevice},
        {u"A1", kAllRoutes, kBadDevice},   {u"D-1", kAllRoutes, kBadDevice},
        {u"D100\t", kAllRoutes, kBadDevice},
    };
    expect_conversions(cpu.get(), cases);
}

// The designation goes into the library's 100-unit buffer with its NUL: 99
// units at most, counted after the ER rewrite.
TEST_F(EndToEndDeviceConvert, DesignationLengthLimit) {
    const auto padded = [](std::u16string head, std::size_t units, std::u16string tail) {
        return head + std::u16string(units - head.size() - tail.size(), u'0') + tail;
    };
    const std::u16string d99 = padded(u"D", 99, u"1");
    const std::u16string d100 = padded(u"D", 100, u"1");
    const std::u16string prefixed_d99 = u"12\t" + d99;
    const std::u16string er_shrinking = padded(u"ER2\\R", 130, u"5");
    const std::u16string er_growing_to_99 = padded(u"ER2\\R5Z", 98, u"1");
    const std::u16string er_growing_to_100 = padded(u"ER2\\R5Z", 99, u"1");
    const ConversionCase cases[] = {
        {d99, kAllRoutes, kOk, edev(D, 0, 1), 2, 1},
        {d100, kAllRoutes, kBadDevice},
        {prefixed_d99, kAllRoutes & ~kEXRoutes, kOk, edev(D, 0, 1), 2, 1},
        {er_shrinking, kAllRoutes, kOk, edev(ZR, ZR, 5, 1), 2, 5},
        {er_growing_to_99, kDetailRoutes, kOk, edev(ZR, ZR, 5, 1, kIndexFlag, 1), 2, 5},
        {er_growing_to_100, kDetailRoutes, kBadDevice},
    };
    expect_conversions(cpu.get(), cases);
}

}  // namespace
}  // namespace kx::end_to_end::test
