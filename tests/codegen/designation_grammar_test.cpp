// Designations the parser accepts, with their records, and those it refuses,
// with their codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "designation_parser.hpp"
#include "device_catalog.hpp"
#include "kxcodegen_reference.h"
#include "record_support.hpp"

namespace kx::codegen {
namespace {

using test::edev;
using test::u16;

// Feeds designation texts to the parser and compares the whole record or the refusal code with
// tables of literal cases. A text goes in either as a view, straight to parse_designation, or in a
// buffer of kTextBufferUnits units, from which text_in_buffer cuts the view and which parse_buffer
// handles in one call. The last test holds the device name search against a plain scan of the
// catalog. The tests share no mutable state, and records are pre-filled wherever a refusal has to
// clear them.
constexpr std::uint16_t kBit = KX_CG_FLAG_BIT;
constexpr std::uint16_t kIndex = KX_CG_FLAG_INDEX;
constexpr std::uint16_t kPrefix = KX_EDEV_FLAG_PREFIX;

// The arguments of edev follow the record: device code, extension code, number, extension number,
// then flags, index and bit, which are zero when left out.
struct Accepted {
    const char* text;
    EDevCode record;
};

// Letter case and leading zeros leave no trace in the record. ZR65541 is 1 * 65536 + 5, so it
// becomes number 5 with extension number 1, and the register's own code 0x28 fills the extension
// code, where a U qualifier puts 0xD0. R65536 has number 0 and differs from R0 only by those
// extension fields. TN0.0 shows why the flags exist: bit 0 alone would look like no bit at all.
// D100Z2.5 and D100.5Z2 must give the same record.
const Accepted kAccepted[] = {
    // bit devices, decimal and hexadecimal
    {"M0", edev(0x01, 0, 0, 0)},
    {"m8191", edev(0x01, 0, 8191, 0)},
    {"SM1", edev(0x02, 0, 1, 0)},
    {"S5", edev(0x08, 0, 5, 0)},
    {"X1F", edev(0x10, 0, 0x1F, 0)},
    {"x1f", edev(0x10, 0, 0x1F, 0)},
    {"Y0A", edev(0x11, 0, 0xA, 0)},
    {"FX7", edev(0x12, 0, 7, 0)},
    {"B1FFF", edev(0x14, 0, 0x1FFF, 0)},
    {"SB10", edev(0x15, 0, 0x10, 0)},
    {"DY10", edev(0x17, 0, 0x10, 0)},
    {"TS3", edev(0x41, 0, 3, 0)},
    {"LSTC2", edev(0x58, 0, 2, 0)},
    {"BL5", edev(0x72, 0, 5, 0)},
    // word and long devices
    {"D100", edev(0x20, 0, 100, 0)},
    {"D0000100", edev(0x20, 0, 100, 0)},
    {"D4294967295", edev(0x20, 0, 0xFFFFFFFF, 0)},
    {"FD4", edev(0x22, 0, 4, 0)},
    {"RD10", edev(0x2C, 0, 10, 0)},
    {"W1FFF", edev(0x30, 0, 0x1FFF, 0)},
    {"sw7ff", edev(0x31, 0, 0x7FF, 0)},
    {"Q10", edev(0x3F, 0, 0x10, 0)},
    {"TN1", edev(0x42, 0, 1, 0)},
    {"LTN1", edev(0x52, 0, 1, 0)},
    {"LCN1", edev(0x56, 0, 1, 0)},
    {"Z19", edev(0x60, 0, 19, 0)},
    {"LZ1", edev(0x62, 0, 1, 0)},
    {"GV:3", edev(0xE3, 0, 3, 0)},
    {"llv:3", edev(0xEB, 0, 3, 0)},
    // file registers: past 65535 the high half goes to ExtNumber
    {"R65535", edev(0x27, 0, 65535, 0)},
    {"R65536", edev(0x27, 0x27, 0, 1)},
    {"ZR100", edev(0x28, 0, 100, 0)},
    {"ZR65541", edev(0x28, 0x28, 5, 1)},
    {"zr4294967295", edev(0x28, 0x28, 0xFFFF, 0xFFFF)},
    // module, network and SFC block qualifiers
    {"U3E0\\G10", edev(0x23, 0xD0, 10, 0x3E0)},
    {"u3e0\\hg0", edev(0x2E, 0xD0, 0, 0x3E0)},
    {"UFFF\\G4294967295", edev(0x23, 0xD0, 0xFFFFFFFF, 0xFFF)},
    {"J1\\W10", edev(0x30, 0xD1, 0x10, 1)},
    {"J4095\\X0", edev(0x10, 0xD1, 0, 4095)},
    {"J2\\SB1", edev(0x15, 0xD1, 1, 2)},
    {"BL1\\S5", edev(0x08, 0xD2, 5, 1)},
    // a qualifier without its number: the number prefix supplies it
    {"U\\G10", edev(0x23, 0, 10, 0, kPrefix)},
    {"j\\w1", edev(0x30, 0, 1, 0, kPrefix)},
    {"BL\\S1", edev(0x08, 0, 1, 0, kPrefix)},
    // suffixes, in either order
    {"D100.F", edev(0x20, 0, 100, 0, kBit, 0, 15)},
    {"D100Z2", edev(0x20, 0, 100, 0, kIndex, 2)},
    {"D100Z2.5", edev(0x20, 0, 100, 0, kBit | kIndex, 2, 5)},
    {"D100.5Z2", edev(0x20, 0, 100, 0, kBit | kIndex, 2, 5)},
    {"M0Z5", edev(0x01, 0, 0, 0, kIndex, 5)},
    {"W1.a", edev(0x30, 0, 1, 0, kBit, 0, 10)},
    {"J1\\W10.AZ1", edev(0x30, 0xD1, 0x10, 1, kBit | kIndex, 1, 10)},
    {"U\\G10Z65535", edev(0x23, 0, 10, 0, kPrefix | kIndex, 65535)},
    {"ZR65541.1", edev(0x28, 0x28, 5, 1, kBit, 0, 1)},
    {"TN0.0", edev(0x42, 0, 0, 0, kBit, 0, 0)},
    // constants
    {"K100", edev(0xA0, 0, 100, 0)},
    {"K4294967295", edev(0xA0, 0, 0xFFFFFFFF, 0)},
    {"h1f", edev(0xA1, 0, 0x1F, 0)},
};

TEST(CodegenGrammar, AcceptsEveryFamily) {
    for (const Accepted& c : kAccepted) {
        SCOPED_TRACE(c.text);
        EDevCode parsed{};
        // A refusal ends the test here, since comparing the record after it would only add noise;
        // the trace names the text.
        ASSERT_EQ(parse_designation(u16(c.text), parsed), 0u);
        EXPECT_EQ(parsed, c.record);
    }
}

struct Refused {
    const char* text;
    std::uint32_t code;
};

// Each text has one code, so the table also fixes which refusal wins. Characters come before
// names: 1 is an unknown device, but 5, TAB, D100 is a bad character. A letter or digit that the
// radix lacks is a bad number (D1A), while a colon in the same place is a bad suffix (D1:). The
// overflow cases sit just past accepted values: U1000 after UFFF, J4096 after J4095, Z65536 after
// Z65535 and D4294967296 after 2^32 - 1. A bit suffix is one hexadecimal digit, so D1.10 fails
// although D1.1 would name a bit.
const Refused kRefused[] = {
    {"", KX_CG_UNKNOWN_DEVICE},
    {"C1", KX_CG_UNKNOWN_DEVICE},
    {"1", KX_CG_UNKNOWN_DEVICE},
    {"U3E0\\J1\\W1", KX_CG_UNKNOWN_DEVICE},
    // blanks, signs, TABs and anything outside ASCII letters, digits, \ . :
    {"D 100", KX_CG_BAD_CHARACTER},
    {" D100", KX_CG_BAD_CHARACTER},
    {"D100 ", KX_CG_BAD_CHARACTER},
    {"D-1", KX_CG_BAD_CHARACTER},
    {"D+1", KX_CG_BAD_CHARACTER},
    {"5\tD100", KX_CG_BAD_CHARACTER},
    {"D1_0", KX_CG_BAD_CHARACTER},
    // empty numbers and digits outside the radix
    {"D", KX_CG_BAD_NUMBER},
    {"DA", KX_CG_BAD_NUMBER},
    {"D1A", KX_CG_BAD_NUMBER},
    {"M1F", KX_CG_BAD_NUMBER},
    {"XG", KX_CG_BAD_NUMBER},
    {"K1F", KX_CG_BAD_NUMBER},
    {"BLA", KX_CG_BAD_NUMBER},
    {"J1\\WG", KX_CG_BAD_NUMBER},
    {"U3G0\\G1", KX_CG_BAD_NUMBER},
    {"J1A\\W1", KX_CG_BAD_NUMBER},
    {"GV:", KX_CG_BAD_NUMBER},
    // numbers past their fields
    {"D4294967296", KX_CG_NUMBER_OVERFLOW},
    {"X100000000", KX_CG_NUMBER_OVERFLOW},
    {"ZR4294967296", KX_CG_NUMBER_OVERFLOW},
    {"D99999999999999999999999999", KX_CG_NUMBER_OVERFLOW},
    {"U1000\\G1", KX_CG_NUMBER_OVERFLOW},
    {"J4096\\W1", KX_CG_NUMBER_OVERFLOW},
    {"D1Z65536", KX_CG_NUMBER_OVERFLOW},
    // qualifiers
    {"G10", KX_CG_BAD_QUALIFIER},
    {"HG1", KX_CG_BAD_QUALIFIER},
    {"\\W1", KX_CG_BAD_QUALIFIER},
    {"ER2\\R5", KX_CG_BAD_QUALIFIER},
    {"X1\\W1", KX_CG_BAD_QUALIFIER},
    {"U3E0\\D10", KX_CG_BAD_QUALIFIER},
    {"J1\\D10", KX_CG_BAD_QUALIFIER},
    {"J1\\M1", KX_CG_BAD_QUALIFIER},
    {"BL1\\M1", KX_CG_BAD_QUALIFIER},
    {"U3E0\\K1", KX_CG_BAD_QUALIFIER},
    // suffixes
    {"M0.1", KX_CG_BAD_SUFFIX},
    {"X0.1", KX_CG_BAD_SUFFIX},
    {"LZ0.1", KX_CG_BAD_SUFFIX},
    {"LTN0.1", KX_CG_BAD_SUFFIX},
    {"D1.", KX_CG_BAD_SUFFIX},
    {"D1.10", KX_CG_BAD_SUFFIX},
    {"D1.G", KX_CG_BAD_SUFFIX},
    {"D1.1.2", KX_CG_BAD_SUFFIX},
    {"D1Z", KX_CG_BAD_SUFFIX},
    {"D1Z1Z2", KX_CG_BAD_SUFFIX},
    {"D1:", KX_CG_BAD_SUFFIX},
    {"J1\\W1\\W2", KX_CG_BAD_SUFFIX},
    {"K1Z1", KX_CG_BAD_SUFFIX},
    {"H1.1", KX_CG_BAD_SUFFIX},
};

TEST(CodegenGrammar, RefusesWithItsCodeAndAZeroRecord) {
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.text);
        // Starts with non-zero values, so a refusal that left the record untouched would fail the
        // comparison with a zero record.
        EDevCode parsed = edev(0xFF, 0xFF, 1, 1, 1, 1, 1);
        EXPECT_EQ(parse_designation(u16(c.text), parsed), c.code);
        EXPECT_EQ(parsed, EDevCode{});
    }
}

TEST(CodegenGrammar, RefusesCharactersBeyondAscii) {
    // A Latin letter above 127, the full-width D, an unpaired surrogate and NUL. In a view NUL is
    // an ordinary bad character; only in a buffer does it end the text.
    for (char16_t c : {u'\u00C4', u'\uFF24', char16_t{0xD800}, u'\0'}) {
        std::u16string text = u"D1";
        // Gives D, the character, 1, so what stands on both sides of it is valid.
        text.insert(1, 1, c);
        EDevCode parsed{};
        EXPECT_EQ(parse_designation(text, parsed), KX_CG_BAD_CHARACTER) << int{c};
    }
}

TEST(CodegenGrammar, TakesTextsUpTo99Units) {
    EDevCode parsed{};
    // 1 + 97 + 1 = 99 units. The zeros add nothing to the value, so the number is 7 and only the
    // length is under test. One more unit would leave no room for a NUL in a 100-unit buffer, and
    // the view gets the code that such a buffer gets.
    const std::u16string longest = u"D" + std::u16string(97, u'0') + u"7";
    ASSERT_EQ(longest.size(), 99u);
    ASSERT_EQ(parse_designation(longest, parsed), 0u);
    EXPECT_EQ(parsed, edev(0x20, 0, 7, 0));
    EXPECT_EQ(parse_designation(longest + u"0", parsed), KX_CG_TEXT_UNTERMINATED);
}

TEST(CodegenTextBuffer, EndsAtItsNulAndNeverReadsPastUnit100) {
    // A heap buffer of exactly 100 units, so that AddressSanitizer sees any read past it.
    auto buffer = std::make_unique<char16_t[]>(kTextBufferUnits);
    std::fill_n(buffer.get(), kTextBufferUnits, u'D');
    std::u16string_view text;
    EXPECT_EQ(text_in_buffer(buffer.get(), text), KX_CG_TEXT_UNTERMINATED);

    // The last unit is the latest place where a NUL still counts, which leaves 99 units of text.
    buffer[kTextBufferUnits - 1] = u'\0';
    ASSERT_EQ(text_in_buffer(buffer.get(), text), 0u);
    EXPECT_EQ(text.size(), kTextBufferUnits - 1);
    EXPECT_EQ(text_in_buffer(nullptr, text), KX_CG_NULL_ARGUMENT);
}

// parse_buffer answers as text_in_buffer and then parse_designation would:
// a missing NUL comes before a bad character.
TEST(CodegenTextBuffer, ParsesWhatTheBufferHoldsUpToItsNul) {
    // With its NUL this fills the buffer exactly; with a further 0 in that place the buffer has no
    // NUL.
    const std::u16string d99 = u"D" + std::u16string(97, u'0') + u"7";
    const struct {
        std::u16string units;  // the buffer's content; the rest of its 100 units repeats the last one
        std::uint32_t result;
    } cases[] = {
        {std::u16string(u"D100") + u'\0', 0},
        {d99 + u'\0', 0},
        {d99 + u'0', KX_CG_TEXT_UNTERMINATED},
        {std::u16string(u"#D1") + u'\0', KX_CG_BAD_CHARACTER},
        {u"#", KX_CG_TEXT_UNTERMINATED},
        {d99.substr(0, 50) + u"#", KX_CG_TEXT_UNTERMINATED},
        {std::u16string(u"D\t1") + u'\0', KX_CG_BAD_CHARACTER},
        {std::u16string(1, u'\0'), KX_CG_UNKNOWN_DEVICE},
        {std::u16string(u"DD1") + u'\0', KX_CG_BAD_NUMBER},
    };
    for (const auto& c : cases) {
        auto buffer = std::make_unique<char16_t[]>(kTextBufferUnits);
        // The last unit of a case decides what follows it: a case ending in NUL is padded with
        // NULs, while a lone # becomes 100 of them, and the missing NUL has to win over the bad
        // character.
        std::fill_n(buffer.get(), kTextBufferUnits, c.units.back());
        std::copy_n(c.units.begin(), std::min(c.units.size(), kTextBufferUnits), buffer.get());
        std::u16string_view text;
        EDevCode expected{};
        // The two-step path supplies the expected record. When no text can be cut or the parser
        // refuses it, the expected record is zero, and parse_buffer has to clear its pre-filled
        // one to match.
        if (text_in_buffer(buffer.get(), text) == 0) parse_designation(text, expected);
        EDevCode parsed = edev(0xFF, 0xFF, 1, 1, 1, 1, 1);
        EXPECT_EQ(parse_buffer(buffer.get(), parsed), c.result) << test::narrow(c.units);
        EXPECT_EQ(parsed, expected);
    }
    EDevCode parsed{};
    EXPECT_EQ(parse_buffer(nullptr, parsed), KX_CG_NULL_ARGUMENT);
}

// The tree of names finds what trying every name finds: the device with the
// longest name that starts the text and the qualifier whose name starts it,
// in either case, reading no unit past the end it is given.
TEST(CodegenDeviceNames, TheLongestNameThatStartsTheText) {
    const auto upper = [](std::u16string text) {
        for (char16_t& c : text) c = c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
        return text;
    };
    const auto longest = [&](std::u16string_view text) {
        const std::u16string folded = upper(std::u16string(text));
        NamesAt best;
        for (const Device& device : kDevices)
            if (folded.starts_with(device.name) && (!best.device || device.name.size() > best.device->name.size()))
                best.device = &device;
        for (const Qualifier& qualifier : kQualifiers)
            if (folded.starts_with(qualifier.name)) best.qualifier = &qualifier;
        return best;
    };
    std::vector<std::u16string> texts = {u"", u"1", u"\\", u"a", u"LLV", u"llv:", u"GV", u"L\u0156", u"\u0144",
                                         u"\u0155", u"U3", u"j", u"bl1", u"B\u004C", u"\u0142\u004C"};
    for (const Device& first : kDevices) {
        const std::u16string name(first.name);
        texts.push_back(name);
        texts.push_back(name + u"1");
        texts.push_back(name.substr(0, name.size() - 1) + u"\uFF21");
        texts.push_back(name.substr(0, name.size() - 1) + static_cast<char16_t>(name.back() + 0x100));
        for (const Device& second : kDevices) texts.push_back(name + std::u16string(second.name));
    }
    for (const std::u16string& text : texts) {
        // Each text on the heap, exactly as long as it is, so that AddressSanitizer sees a read past it.
        const auto units = std::make_unique<char16_t[]>(text.size());
        std::copy(text.begin(), text.end(), units.get());
        const NamesAt found = names_at(units.get(), units.get() + text.size());
        const NamesAt expected = longest(text);
        EXPECT_EQ(found.device, expected.device) << test::narrow(text);
        EXPECT_EQ(found.qualifier, expected.qualifier) << test::narrow(text);
    }
}

}  // namespace
}  // namespace kx::codegen
