// The canonical type text that a successful check-convert assigns to
// ResultText: prefix text, qualifier, marker and name; and the device codes
// that answer with the first character of the text instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "check_convert_support.hpp"

namespace kx::check_convert::test {
namespace {

// One row of the table below. The fake generator is scripted to decode designation to decoded, so
// a row can pair a text with flags or extension bits that the text alone would not suggest.
struct TextCase {
    const char* name;
    Op op;
    // Zero selects the kind form and any nonzero value the detail form; the rows use both 1 and 7
    // to show that the exact value does not matter.
    std::uint32_t detail_flag;
    std::u16string text;         // the request's Text
    std::u16string designation;  // what reaches the generator, every prefix split off
    EDevCode decoded;
    std::u16string expected;
};

// googletest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of a dump of its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint16_t kPrefixFlag = KX_EDEV_FLAG_PREFIX;
// Must stay above kTextCases: both are initialized at run time, in order of definition, and the
// LongQualifier row copies this string while the table is being built.
const std::u16string kJunk(200, u'x');

// The prefix is written anew from its number, not copied: an empty one comes back as 0, and -1
// counts as none. In MarkerPrefixQualifierName, "2\tJ1\W10" gives "2\t" for the prefix, "J1\" for
// the qualifier, "#" because the decoded record carries KX_EXT_PREFIXED, and "W" for the name. The
// device number is left out of the result. A code without a name still succeeds and adds nothing
// after the qualifier.
const TextCase kTextCases[] = {
    // Prefix text.
    {"NoPrefix", Op::Check, 0, u"D100", u"D100", edev(0x20, 0, 100), u"D"},
    {"Prefix12", Op::Check, 0, u"12\tD100", u"D100", edev(0x20, 0, 100), u"12\tD"},
    {"NegativePrefix", Op::Check, 0, u"-5\tD100", u"D100", edev(0x20, 0, 100), u"-5\tD"},
    {"PrefixMinusOneIsNone", Op::Check, 0, u"-1\tD100", u"D100", edev(0x20, 0, 100), u"D"},
    {"EmptyPrefixIsZero", Op::Check, 0, u"\tD100", u"D100", edev(0x20, 0, 100), u"0\tD"},
    // Qualifier.
    {"Qualifier", Op::Check, 0, u"U3E0\\G10", u"U3E0\\G10", edev(0x23, 0xD0, 10, 0x3E0),
     u"U3E0\\G"},
    {"TwoBackslashes", Op::Check, 0, u"J1\\U2\\W10", u"J1\\U2\\W10", edev(0x30, 0xD1, 0x10, 1),
     u"J1\\W"},
    // Names.
    {"UnknownCode", Op::Check, 0, u"K7", u"K7", edev(0x07, 0, 7), u""},
    {"UnknownCodeWithPrefixAndQualifier", Op::Check, 0, u"3\tU1\\K7", u"U1\\K7",
     edev(0x07, 0xD0, 7, 1), u"3\tU1\\"},
    {"Q", Op::Check, 0, u"Q5", u"Q5", edev(0x3F, 0, 5), u"Q"},
    {"BL72", Op::Check, 0, u"BL1", u"BL1", edev(0x72, 0, 1), u"BL"},
    {"BLD2", Op::Check, 0, u"J1\\BL1", u"J1\\BL1", edev(0xD2, 0xD1, 1, 1), u"J1\\BL"},
    {"FourCharacterName", Op::Check, 0, u"LLV:3", u"LLV:3", edev(0xEB, 0, 3), u"LLV:"},
    // Marker, kind form: the marks of a prefix the conversion applied.
    {"TwoPrefixesWithPrefixFlag", Op::Check, 0, u"2\t5\tD100", u"D100",
     edev(0x20, 0, 100, 0, kPrefixFlag), u"2\t#D"},
    {"TwoPrefixesWithoutPrefixFlag", Op::Check, 0, u"2\t5\tD100", u"D100", edev(0x20, 0, 100),
     u"2\tD"},
    {"OnePrefixWithPrefixFlag", Op::Check, 0, u"2\tD100", u"D100",
     edev(0x20, 0, 100, 0, kPrefixFlag), u"2\tD"},
    {"MarkerPrefixQualifierName", Op::Check, 0, u"2\tJ1\\W10", u"J1\\W10",
     edev(0x30, KX_EXT_PREFIXED, 0x10, 1), u"2\tJ1\\#W"},
    {"MarkOfD3", Op::CheckNoRangeCheck, 0, u"2\t5\tD100", u"D100",
     edev(0x20, KX_EXT_D3, 100, 0, kPrefixFlag), u"2\t#D"},
    // The qualifier is the split text's: the second prefix stands in it.
    {"TwoPrefixesAndQualifier", Op::Check, 0, u"2\t5\tJ1\\W10", u"J1\\W10",
     edev(0x30, 0, 0x10, 0, kPrefixFlag), u"2\t5\tJ1\\#W"},
    {"LongQualifier", Op::Check, 0, u"1\t" + kJunk + u"\tJ1\\W10", u"J1\\W10",
     edev(0x30, 0, 0x10, 0, kPrefixFlag), u"1\t" + kJunk + u"\tJ1\\#W"},
    // Marker, detail form: the prefix flag alone.
    {"DetailTwoPrefixesWithPrefixFlag", Op::Check, 1, u"2\t5\tD100", u"D100",
     edev(0x20, 0, 100, 0, kPrefixFlag), u"2\t#D"},
    {"DetailOnePrefixWithPrefixFlag", Op::Check, 1, u"2\tJ1\\W10", u"J1\\W10",
     edev(0x30, 0xD1, 0x10, 1, kPrefixFlag), u"2\tJ1\\#W"},
    {"DetailPrefixFlagWithoutPrefix", Op::CheckNoRangeCheck, 7, u"D100", u"D100",
     edev(0x20, 0, 100, 0, kPrefixFlag), u"#D"},
    {"DetailMarkWithoutPrefixFlag", Op::Check, 1, u"D100", u"D100",
     edev(0x20, KX_EXT_PREFIXED, 100), u"D"},
    // Marker, EX: the EX conversion applies a second prefix whatever the flags.
    {"EXTwoPrefixesWithoutPrefixFlag", Op::CheckEX, 0, u"2\t5\tD100", u"D100", edev(0x20, 0, 100),
     u"2\t#D"},
    {"EXNoRangeCheckTwoPrefixesOnD3", Op::CheckNoRangeCheckEX, 0, u"2\t5\tD100", u"D100",
     edev(0x20, KX_EXT_D3, 100), u"2\t#D"},
    {"EXOnePrefix", Op::CheckEX, 0, u"12\tU3E0\\G10", u"U3E0\\G10", edev(0x23, 0xD0, 10, 0x3E0),
     u"12\tU3E0\\G"},
};

// Joins the scripted CPU fixture with one table row. The fixture's SetUp runs again for each row,
// so the script of one row cannot leak into the next.
class CanonicalTypeText : public CheckConvertTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CanonicalTypeText, IsAssignedToResultText) {
    const TextCase& c = GetParam();
    // Has to come before run, which asks the generator for this designation. The kind is left at
    // its default of 2.
    script(c.designation, c.decoded);
    HostRequest request(c.text, c.detail_flag);
    // Fatal on purpose: after a refusal the request would still hold its unwritten markers, and
    // the checks below would only add noise.
    ASSERT_EQ(run(c.op, request), KXCPU_OK);
    EXPECT_EQ(request.result_text(), c.expected);
    // No row calls detail(), so the kind check gives the detail value 2, which stands for radix
    // 10.
    EXPECT_EQ(request->Radix, 10u);
    EXPECT_EQ(request.text(), c.text) << "Text is never changed";
    // The kind check sees the device code alone.
    EXPECT_EQ(gen_.last("CheckEDeviceKindDetail").edev, edev(c.decoded.DeviceCode, 0, 0));
}

// The row name becomes part of the test name, so names must be unique within the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, CanonicalTypeText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds only a device code where TextCase holds a full record, because the rule under test depends
// on the code and the form; the test fills in the rest.
struct FirstCharacterCase {
    const char* name;
    Op op;
    std::uint32_t detail_flag;
    std::u16string text;
    std::u16string designation;
    std::uint8_t code;
    std::u16string expected;
};

void PrintTo(const FirstCharacterCase& c, std::ostream* os) { *os << c.name; }

// The first character is taken from the whole request text, prefix included: "12\tAB1" with 0xA6
// answers "1", not "A". The same text with DetailFlag 1 answers "12\t", the canonical text with an
// empty name. A character outside the basic plane takes two UTF-16 units, and both must be kept or
// the result would be half a pair. Empty text is accepted and answers empty text.
const FirstCharacterCase kFirstCharacterCases[] = {
    {"A6", Op::Check, 0, u"AB1", u"AB1", 0xA6, u"A"},
    {"A6WithPrefix", Op::Check, 0, u"12\tAB1", u"AB1", 0xA6, u"1"},
    {"A6EX", Op::CheckEX, 0, u"12\tAB1", u"AB1", 0xA6, u"1"},
    {"A6NoRangeCheckEX", Op::CheckNoRangeCheckEX, 0, u"AB1", u"AB1", 0xA6, u"A"},
    {"A0", Op::Check, 0, u"7\tAB1", u"AB1", 0xA0, u"7"},
    {"A1", Op::CheckNoRangeCheck, 0, u"7\tAB1", u"AB1", 0xA1, u"7"},
    {"A2", Op::Check, 0, u"7\tAB1", u"AB1", 0xA2, u"7"},
    {"A3", Op::CheckEX, 0, u"7\tAB1", u"AB1", 0xA3, u"7"},
    {"A7", Op::Check, 0, u"7\tAB1", u"AB1", 0xA7, u"7"},
    {"EmptyText", Op::Check, 0, u"", u"", 0xA6, u""},
    {"SurrogatePairWhole", Op::Check, 0, u"\U0001F600B1", u"\U0001F600B1", 0xA6, u"\U0001F600"},
    {"SurrogatePairAlone", Op::Check, 0, u"\U0001F600", u"\U0001F600", 0xA6, u"\U0001F600"},
    // Not these codes, or not the kind form: the canonical type text.
    {"A4", Op::Check, 0, u"7\tAB1", u"AB1", 0xA4, u"7\t"},
    {"A5", Op::CheckEX, 0, u"7\tAB1", u"AB1", 0xA5, u"7\t"},
    {"A6Detail", Op::Check, 1, u"12\tAB1", u"AB1", 0xA6, u"12\t"},
    {"A6DetailNoRangeCheck", Op::CheckNoRangeCheck, 1, u"U1\\AB1", u"U1\\AB1", 0xA6, u"U1\\"},
};

// Same arrangement as the fixture above, with rows that differ mainly in device code.
class FirstCharacterRule : public CheckConvertTest,
                           public ::testing::WithParamInterface<FirstCharacterCase> {};

TEST_P(FirstCharacterRule, DecidesResultText) {
    const FirstCharacterCase& c = GetParam();
    // The record has no extension and no flags, so no marker can appear and the expected text
    // depends on the code, the form and the prefix or qualifier alone.
    script(c.designation, edev(c.code, 0, 1));
    HostRequest request(c.text, c.detail_flag);
    ASSERT_EQ(run(c.op, request), KXCPU_OK);
    EXPECT_EQ(request.result_text(), c.expected);
    // Radix is written on this path as well, although ResultText is not the canonical type text.
    EXPECT_EQ(request->Radix, 10u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstCharacterRule, ::testing::ValuesIn(kFirstCharacterCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx::check_convert::test
