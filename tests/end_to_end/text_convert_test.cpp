// DeviceConvert kind 3 (record to text) and DeviceSequenceConvert with the
// reference code generator library.
#include <gtest/gtest.h>

#include <string>

#include "expectations.hpp"
#include "kxcodegen_reference.h"
#include "opened_cpu_test.hpp"

namespace kx::end_to_end::test {
namespace {

using namespace code;

// The library's own code, passed up unchanged.
constexpr std::uint32_t kBadRecord = KX_CG_BAD_RECORD;

class EndToEndTextConvert : public OpenedCpuTest {};

// Text -> record (kind 11) -> canonical text (kind 3) -> the same record, the
// number prefix written again in front of the text.
TEST_F(EndToEndTextConvert, RoundTripsToTheCanonicalText) {
    struct Case {
        std::u16string_view text;
        std::u16string_view canonical;
    };
    const Case cases[] = {
        {u"d0100.5z2", u"D100Z2.5"},   {u"x01f", u"X1F"},
        {u"u03e0\\g10", u"U3E0\\G10"}, {u"J1\\W0010", u"J1\\W10"},
        {u"BL1\\S5", u"BL1\\S5"},      {u"U\\G10", u"U\\G10"},
        {u"5\tU\\G10", u"U\\G10"},     {u"2\tJ\\W1F", u"J\\W1F"},
        {u"ER2\\R5", u"ZR65541"},      {u"ER2\\R5.a", u"ZR65541.A"},
        {u"r70000", u"R70000"},        {u"ZR4294967295", u"ZR4294967295"},
        {u"k0100", u"K100"},           {u"h00ff", u"HFF"},
        {u"LTC0", u"LTC0"},            {u"gv:05", u"GV:5"},
        {u"TN5.f", u"TN5.F"},          {u"LSTN1023Z65535", u"LSTN1023Z65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text));
        const Conversion first = convert(cpu.get(), kDetailNoRangeCheck, c.text);
        ASSERT_EQ(first.result, KXCPU_OK);
        const TextBack back = text_of(cpu.get(), first.record);
        ASSERT_EQ(back.result, KXCPU_OK);
        EXPECT_EQ(printable(back.text), printable(c.canonical));
        const std::u16string again = std::u16string(prefix_part(c.text)) + back.text;
        const Conversion second = convert(cpu.get(), kDetailNoRangeCheck, again);
        ASSERT_EQ(second.result, KXCPU_OK);
        EXPECT_EQ(second.record, first.record);
    }
}

// The plug-in clears its prefix marks 0xD8 and 0xDA with ExtNumber before
// asking; every other record goes to the library as it is.
TEST_F(EndToEndTextConvert, AnswersForRecordsTheHostBuilt) {
    struct Case {
        EDevCode record;
        std::uint32_t result;
        std::u16string_view text;
    };
    const Case cases[] = {
        {edev(D, KX_EXT_PREFIXED, 100, 5), KXCPU_OK, u"D100"},
        {edev(G, KX_EXT_PREFIXED_D3, 10, 5, kPrefixFlag), KXCPU_OK, u"U\\G10"},
        {edev(D, KX_EXT_D3, 100, 5), kBadRecord, kUnwrittenText},
        {edev(0x07, 0, 1), kBadRecord, kUnwrittenText},
        {edev(D, 0, 100, 0, 0x0004), kBadRecord, kUnwrittenText},
        {edev(ZR, 0, 70000), kBadRecord, kUnwrittenText},  // not in its split form
        {edev(M, 0, 16, 0, kBitFlag, 0, 1), kBadRecord, kUnwrittenText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.record));
        const TextBack back = text_of(cpu.get(), c.record);
        EXPECT_EQ(back.result, c.result);
        EXPECT_EQ(printable(back.text), printable(c.text));
    }
}

// The monitor reads whole 16-bit words: a bit device goes down to its word's
// first point, a bit of a word to the word.
TEST_F(EndToEndTextConvert, MonitorSequenceOfOneRecord) {
    struct Case {
        std::u16string_view text;
        EDevCode sequence;
    };
    const Case cases[] = {
        {u"M21", edev(M, 0, 16)},
        {u"J1\\X1F", edev(X, J_, 0x10, 1)},
        {u"M16", edev(M, 0, 16)},
        {u"D100Z2.5", edev(D, 0, 100, 0, kIndexFlag, 2)},
        {u"D100", edev(D, 0, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text));
        const Conversion record = convert(cpu.get(), kDetail, c.text);
        ASSERT_EQ(record.result, KXCPU_OK);
        const Sequence got = sequence_of(cpu.get(), record.record);
        EXPECT_EQ(got.result, KXCPU_OK);
        EXPECT_EQ(got.record, c.sequence);
    }
    const EDevCode unknown = edev(0x07, 0, 21);
    const Sequence refused = sequence_of(cpu.get(), unknown);
    EXPECT_EQ(refused.result, kBadRecord);
    EXPECT_EQ(refused.record, unknown) << "the host's words stay as they were";
}

}  // namespace
}  // namespace kx::end_to_end::test
