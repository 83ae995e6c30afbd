// The four check-converts and DeviceSizeCheckConvert with the reference code
// generator library: canonical type text, radix, access size and address
// word; the size check's device codes.
#include <gtest/gtest.h>

#include <string>

#include "expectations.hpp"
#include "opened_cpu_test.hpp"

namespace kx::end_to_end::test {
namespace {

using namespace code;

class EndToEndCheckConvert : public OpenedCpuTest {};

// The radix is 16 exactly for the hexadecimal devices (detail value 6).
TEST_F(EndToEndCheckConvert, TypeTextAndRadixOfEachFamily) {
    const CheckCase cases[] = {
        {u"D100", kAllChecks, 0, kOk, u"D", 10, 2, 100},
        {u"D100", kPlainChecks, 1, kOk, u"D", 10, 2, 100},
        {u"X1F0", kAllChecks, 0, kOk, u"X", 16, 1, 0x1F0},
        {u"W1F", kAllChecks, 0, kOk, u"W", 16, 2, 0x1F},
        {u"Q10", kAllChecks, 0, kOk, u"Q", 16, 2, 0x10},
        {u"M8", kPlainChecks, 0, kBadNumber},
        {u"M8", kEXChecks, 0, kOk, u"M", 10, 1, 8},
        {u"M8", kPlainChecks, 1, kOk, u"M", 10, 1, 8},
        {u"LTC0", kAllChecks, 0, kBadDevice},
        {u"LTC0", kPlainChecks, 1, kOk, u"LTC", 10, 1, 0},
        {u"LTN10", kAllChecks, 0, kOk, u"LTN", 10, 4, 10},
        {u"LZ1", kAllChecks, 0, kOk, u"LZ", 10, 3, 1},
        {u"BL32", kAllChecks, 0, kOk, u"BL", 10, 1, 32},
        {u"BL1\\S16", kAllChecks, 0, kOk, u"BL1\\S", 10, 1, 16},
        {u"U3E0\\G10", kAllChecks, 0, kOk, u"U3E0\\G", 10, 2, 10},
        {u"U3E0\\G10", kPlainChecks, 1, kOk, u"U3E0\\G", 10, 2, 10},
        {u"J1\\W10", kAllChecks, 0, kOk, u"J1\\W", 16, 2, 0x10},
        {u"J1\\W10", kPlainChecks, 1, kOk, u"J1\\W", 16, 2, 0x10},
        {u"ZR65541", kAllChecks, 0, kOk, u"ZR", 10, 2, 65541},
        {u"ZR2147483647", kRangeCheckedChecks, 0, kBadNumber},
        {u"ZR2147483647", kUncheckedChecks, 0, kOk, u"ZR", 10, 2, 0x7FFFFFFF},
        {u"D12288", kRangeCheckedChecks, 0, kBadNumber},
        {u"D12288", kUncheckedChecks, 0, kOk, u"D", 10, 2, 12288},
        // The qualifier is the text up to its backslash, as written.
        {u"ER2\\R5", kAllChecks, 0, kOk, u"ER2\\ZR", 10, 2, 5},
        {u"D100Z2.5", kAllChecks, 0, kBadDevice},
        {u"D100Z2.5", kPlainChecks, 1, kOk, u"D", 10, 2, 100},
        {u"G10", kAllChecks, 0, kBadDevice},
        // The EX pair makes no conversion for a nonzero DetailFlag, and the
        // library knows no device code 0.
        {u"D100", kEXChecks, 1, kBadDevice},
    };
    expect_check_converts(cpu.get(), cases);
}

// Constants give the first character of the text as written.
TEST_F(EndToEndCheckConvert, Constants) {
    const CheckCase cases[] = {
        {u"K10", kAllChecks, 0, kOk, u"K", 10, 2, 10},
        {u"k70000", kAllChecks, 0, kOk, u"k", 10, 3, 70000},
        {u"H1F", kAllChecks, 0, kOk, u"H", 16, 2, 0x1F},
        {u"5\tK10", kAllChecks, 0, kOk, u"5", 10, 2, 10},
        // A first character outside the BMP is taken whole, both surrogates.
        {u"\U0001F600\tK10", kAllChecks, 0, kOk, u"\U0001F600", 10, 2, 10},
        {u"K10", kPlainChecks, 1, kOk, u"", 10, 2, 10},  // no name for the constant codes
    };
    expect_check_converts(cpu.get(), cases);
}

// The prefix text "%d\t" leads; "#" marks a record the number prefix was
// applied to. The conversion sees the text after the first TAB only.
TEST_F(EndToEndCheckConvert, NumberPrefixesAndMarker) {
    const CheckCase cases[] = {
        {u"12\tD100", kAllChecks, 0, kOk, u"12\tD", 10, 2, 100},
        {u"-1\tD100", kAllChecks, 0, kOk, u"D", 10, 2, 100},
        {u"\tD100", kAllChecks, 0, kOk, u"0\tD", 10, 2, 100},
        {u"5\tU\\G10", kAllChecks, 0, kOk, u"5\tU\\G", 10, 2, 10},
        {u"5\tU\\G10", kPlainChecks, 1, kOk, u"5\tU\\#G", 10, 2, 10},
        {u"2\t5\tJ\\W10", kAllChecks, 0, kOk, u"2\t5\tJ\\#W", 16, 2, 0x10},
        {u"2\t5\tD100", kPlainChecks, 0, kOk, u"2\tD", 10, 2, 100},
        {u"2\t5\tD100", kEXChecks, 0, kOk, u"2\t#D", 10, 2, 100},
    };
    expect_check_converts(cpu.get(), cases);
}

// The size check hands back the two codes and the qualifying number; the
// device number only for G under U3E0 to U3FF from G10000 on.
TEST_F(EndToEndCheckConvert, SizeCheckRecords) {
    struct Case {
        std::u16string_view text;
        std::uint32_t result;
        DevCode record;
    };
    const DevCode none = unwritten_dev();
    const Case cases[] = {
        {u"D100", kOk, dev(D, 0, 0, 0)},
        {u"U3E0\\G10000", kOk, dev(G, U_, 10000, 0x3E0)},
        {u"U3FF\\G10000", kOk, dev(G, U_, 10000, 0x3FF)},
        {u"U3E0\\G9999", kOk, dev(G, U_, 0, 0x3E0)},
        {u"U3DF\\G10000", kOk, dev(G, U_, 0, 0x3DF)},
        {u"U400\\G10000", kOk, dev(G, U_, 0, 0x400)},
        {u"U3E0\\HG10000", kOk, dev(HG, U_, 0, 0x3E0)},
        {u"U\\G10", kOk, dev(G, 0, 0, 0)},
        {u"J1\\W10", kOk, dev(W, J_, 0, 1)},
        {u"ZR100", kOk, dev(ZR, 0, 0, 0)},
        {u"ZR65541", kOk, dev(ZR, 0, 0, 0)},
        {u"ER2\\R5", kOk, dev(ZR, 0, 0, 0)},
        {u"ZR2147483647", kOk, dev(ZR, 0, 0, 0)},  // no range check
        {u"R70000", kOk, dev(R, 0, 0, 0)},
        {u"D100Z2.5", kOk, dev(D, 0, 0, 0)},
        {u"LTC0", kOk, dev(LTC, 0, 0, 0)},
        {u"K100", kOk, dev(K, 0, 0, 0)},
        // A number prefix reaches the library, which refuses the TAB.
        {u"5\tD100", kBadNumber, none},
        {u"5\tER2\\R5", kBadNumber, none},
        {u"G10", kBadNumber, none},
        {u"", kBadNumber, none},
        {u"ER65535\\R0", kBadBlock, none},
        {u"ER2\\D0", kBadDevice, none},
        {u"ER0\\R32768", kBadNumber, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text));
        const SizeCheck got = size_check_convert(cpu.get(), c.text);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.record, c.record);
    }
    const std::u16string d99 = u"D" + std::u16string(97, u'0') + u"1";
    EXPECT_EQ(size_check_convert(cpu.get(), d99).result, kOk);
    EXPECT_EQ(size_check_convert(cpu.get(), d99 + u"0").result, kBadDevice);
}

}  // namespace
}  // namespace kx::end_to_end::test
