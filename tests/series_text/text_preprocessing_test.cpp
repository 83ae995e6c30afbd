// The number prefix split and the extended file register rewrite: the pure
// functions, and operations 27 and 22 called through the raw operation table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"
#include "series/text_preprocessing.hpp"
#include "support/host_cpu.hpp"
#include "support/host_text.hpp"
#include "text_cases.hpp"

namespace kx::series::test {
namespace {

using kx::test::Factory;
using kx::test::host_string;
using kx::test::HostCpu;

// ---- Number prefix ----------------------------------------------------------

TEST(SplitPointCount, SplitsPrefixAndRest) {
    // The pure function needs neither an object nor a host string. A row that fails here points at
    // the parsing; one that fails only in the operation test further down points at the handling
    // of the strings.
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(printable(c.text));
        const PointCountSplitResult split = split_point_count(c.text);
        EXPECT_EQ(split.prefix, c.prefix);
        EXPECT_EQ(split.rest, c.rest);
    }
}

// What the generator's buffer holds after a text was placed in it: the
// text, then zeros to its end.
std::u16string placed_as(std::u16string_view text) {
    std::u16string units(text.substr(0, KX_GEN_TEXT_UNITS));
    units.resize(KX_GEN_TEXT_UNITS, u'\0');
    return units;
}

// The one pass of DeviceText finds what splitting and searching would: the
// first backslash after the prefix, and the rest read again as a text of its
// own (a second prefix and the backslash after it); and it places the rest
// in the generator's buffer, with zeros behind it, whatever stood there.
TEST(DeviceText, FindsTheBackslashAfterThePrefixAndSplitsTheRestAgain) {
    const std::u16string long_prefix = std::u16string(120, u'7') + u"\tD1";
    const std::u16string long_rest = u"5\t" + std::u16string(120, u'D');
    const std::u16string_view texts[] = {
        u"D100", u"U3E0\\G10", u"2\tJ1\\W10", u"1\\\t5\tJ1\\W10", u"2\t5\tJ1\\W10",
        u"2\tJ\\\t5\tU\\G1", u"\t", u"\\", u"", u"a\tb\\c\td\\e", u"ER2\\R5\0\tx\\",
        u"12345\tD1", long_prefix, long_rest,
    };
    const auto backslash_in = [](std::u16string_view text) { return text.find(u'\\'); };
    for (const std::u16string_view text : texts) {
        SCOPED_TRACE(printable(text));
        const std::u16string_view whole = text.substr(0, text.find(u'\0'));
        GeneratorText placed;
        placed.fill(u'x');
        const DeviceText read = DeviceText::read(text, placed);
        const PointCountSplitResult split = split_point_count(whole);
        EXPECT_EQ(std::u16string(placed.begin(), placed.end()), placed_as(split.rest));
        EXPECT_EQ(read.whole(), whole);
        EXPECT_EQ(read.prefix(), split.prefix);
        EXPECT_EQ(read.rest(), split.rest);
        EXPECT_EQ(read.rest_backslash(), backslash_in(split.rest));
        const DeviceText rest = read.rest_text(placed);
        const PointCountSplitResult again = split_point_count(split.rest);
        EXPECT_EQ(std::u16string(placed.begin(), placed.end()), placed_as(rest.rest()));
        EXPECT_EQ(rest.whole(), split.rest);
        EXPECT_EQ(rest.prefix(), again.prefix);
        EXPECT_EQ(rest.rest(), again.rest);
        EXPECT_EQ(rest.rest_backslash(), backslash_in(again.rest));
    }
}

TEST(PointCountSplitOperation, WritesPrefixAndReplacesRest) {
    const HostCpu cpu(CommunicationCPUVA);
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(printable(c.text));
        const std::u16string text(c.text);  // NUL-terminated, as the operation reads it
        // Not the prefix of any row, so a call that failed to write the prefix would be noticed.
        std::int32_t prefix = 12345;
        WString rest = host_string(u"old");
        // Ownership leaves the wrapper because the operation swaps the handle in this slot.
        // Whatever the slot holds afterwards is adopted again, so it is freed with the wrapper.
        kx_wstr rest_word = rest.release();
        EXPECT_EQ(cpu.ops().PointCountSplit(cpu.get(), text.c_str(), &prefix, &rest_word), KXCPU_OK);
        rest = WString::adopt(rest_word);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(rest.view(), c.rest);
    }
}

TEST(PointCountSplitOperation, ReadsUpToTheNulAndToleratesNullArguments) {
    const HostCpu cpu(CommunicationCPUVA);
    const auto split = cpu.ops().PointCountSplit;
    // The TAB lies behind the NUL and must not be seen: the text ends at D1, so there is no prefix
    // and the result is -1.
    const char16_t cut[] = u"D1\0\t5";
    std::int32_t prefix = 0;
    kx_wstr rest = nullptr;
    EXPECT_EQ(split(cpu.get(), cut, &prefix, &rest), KXCPU_OK);
    EXPECT_EQ(prefix, -1);
    EXPECT_EQ(WString::adopt(rest).view(), u"D1");

    // The slot starts with a real string to show that an empty rest replaces it, instead of
    // leaving the old text in place.
    rest = host_string(u"old").release();
    EXPECT_EQ(split(cpu.get(), nullptr, &prefix, &rest), KXCPU_OK);
    EXPECT_EQ(prefix, -1);
    EXPECT_EQ(rest, nullptr) << "an empty rest is the empty string";
    EXPECT_EQ(split(cpu.get(), u"4\tD0", nullptr, &rest), KXCPU_OK);
    EXPECT_EQ(WString::adopt(rest).view(), u"D0");
    EXPECT_EQ(split(cpu.get(), u"4\tD0", &prefix, nullptr), KXCPU_OK);
    EXPECT_EQ(prefix, 4);
}

// The conversions pass the caller's own string as the text and as the rest.
TEST(PointCountSplitOperation, RestMayBeTheTextItself) {
    const HostCpu cpu(CommunicationCPUVA);
    kx_wstr text = host_string(u"7\tM0").release();
    std::int32_t prefix = 0;
    // The rest M0 lies inside the very string that is being replaced, so the operation has to
    // build the new string before it gives up the old one.
    EXPECT_EQ(cpu.ops().PointCountSplit(cpu.get(), text, &prefix, &text), KXCPU_OK);
    EXPECT_EQ(prefix, 7);
    EXPECT_EQ(WString::adopt(text).view(), u"M0");
}

// ---- Extended file register rewrite --------------------------------------------

// What examining and formatting make of a text, as the operation would leave it.
std::u16string rewritten_text(const RewriteCase& c, const ExtendedFileRegister& found) {
    // A failed or unneeded rewrite leaves the host's text alone, so the expected text is then the
    // input. The 64 units below are ample for these tables, where the longest rewritten text, such
    // as ZR2147450879, has 12.
    if (found.result != KXCPU_OK || !found.rewritten) return std::u16string(c.text);
    std::array<char16_t, 64> out{};
    const std::size_t length = format_file_register(found, out);
    return std::u16string(out.data(), length);
}

TEST(ExamineExtendedFileRegister, ChecksInOrderAndFormats) {
    for (const RewriteTable& table : kRewriteTables) {
        SCOPED_TRACE(table.name);
        for (const RewriteCase& c : table.cases) {
            SCOPED_TRACE(printable(c.text) + " count " + std::to_string(c.count));
            // The function lowers the count through the pointer, so it works on a copy of the
            // constant row.
            std::int32_t count = c.count;
            const ExtendedFileRegister found = examine_extended_file_register(c.text, table.limits, &count);
            EXPECT_EQ(found.result, c.result);
            // This comparison can stand for the flag because a rewritten text starts with ZR and
            // its source with ER, so the two can never be equal.
            EXPECT_EQ(found.rewritten, c.after != c.text);
            EXPECT_EQ(count, c.count_after);
            EXPECT_EQ(rewritten_text(c, found), c.after);
        }
    }
}

TEST(ExamineExtendedFileRegister, NullCountIsNeverCut) {
    // The same address with a count of 5000 is cut to 2768 in the shared table; without a count
    // there is nothing to cut, and the address passes.
    const ExtendedFileRegister found = examine_extended_file_register(u"ER0\\R30000", {65535, 0x7FFFFFFF}, nullptr);
    EXPECT_EQ(found.result, KXCPU_OK);
    EXPECT_TRUE(found.rewritten);
    EXPECT_EQ(found.address, 30000u);
}

TEST(FormatFileRegister, WritesNothingWhenOutIsTooSmall) {
    const ExtendedFileRegister rewrite{KXCPU_OK, true, 65541, u".5"};  // ZR65541.5: 9 units
    // One unit larger than the text and filled with a marker, so both a partial write and a
    // terminator behind the text become visible.
    std::array<char16_t, 10> out;
    out.fill(u'#');
    // One unit short: the length must be checked before the first unit is written, or some markers
    // would be gone.
    EXPECT_EQ(format_file_register(rewrite, std::span(out).first(8)), 0u);
    EXPECT_EQ(std::u16string_view(out.data(), out.size()), u"##########");
    EXPECT_EQ(format_file_register(rewrite, {}), 0u);
    EXPECT_EQ(format_file_register(rewrite, std::span(out).first(9)), 9u);
    EXPECT_EQ(std::u16string_view(out.data(), out.size()), u"ZR65541.5#") << "no NUL";
}

TEST(FormatFileRegister, WritesEveryAddressInDecimal) {
    struct Case {
        std::uint32_t address;
        std::u16string_view text;
    };
    // Zero must still give one digit, 10 must keep its trailing zero, and 4294967295 is the
    // largest 32-bit address, with ten digits and so 12 units.
    for (const Case& c : {Case{0, u"ZR0"}, Case{10, u"ZR10"}, Case{4294967295u, u"ZR4294967295"}}) {
        std::array<char16_t, 16> out{};
        const std::size_t length = format_file_register({KXCPU_OK, true, c.address, {}}, out);
        EXPECT_EQ(std::u16string_view(out.data(), length), c.text);
    }
}

// ---- Text for the code generator library ------------------------------------------

bool zero_from(const GeneratorText& units, std::size_t first) {
    // When first equals the size the range is empty and the answer is true, so a text that fills
    // the buffer passes.
    return std::all_of(units.begin() + first, units.end(), [](char16_t c) { return c == 0; });
}

TEST(PrepareGeneratorText, CopiesRewritesAndChecksTheLength) {
    const FileRegisterLimits series{65535, 0x7FFFFFFF};
    std::u16string t99(99, u'1');  // D and 98 digits
    t99.front() = u'D';
    const std::u16string long_suffix(91, u'Z');  // ZR65541 and 91 units: 98, 99, 100
    struct Case {
        std::u16string text;
        std::uint32_t result;
        std::u16string units;  // on success: what the buffer holds before its zeros
    };
    const Case cases[] = {
        {u"D100", KXCPU_OK, u"D100"},
        {u"", KXCPU_OK, u""},
        {t99, KXCPU_OK, t99},
        {t99 + u"1", KXCPU_BAD_DEVICE, u""},
        {u"ER2\\R5", KXCPU_OK, u"ZR65541"},
        {u"ER2\\R5" + long_suffix, KXCPU_OK, u"ZR65541" + long_suffix},
        {u"ER2\\R5" + long_suffix + u"Z", KXCPU_OK, u"ZR65541" + long_suffix + u"Z"},
        {u"ER2\\R5" + long_suffix + u"ZZ", KXCPU_BAD_DEVICE, u""},
        {u"ER65535\\R0", KXCPU_BAD_BLOCK, u""},
        {u"ER0\\R30000", KXCPU_OK, u"ZR30000"},  // a count of 0 is never cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text));
        GeneratorText units;
        units.fill(u'#');
        std::int32_t count = 0;
        EXPECT_EQ(prepare_generator_text(c.text, series, &count, units), c.result);
        if (c.result == KXCPU_OK) {
            EXPECT_EQ(std::u16string_view(units.data(), c.units.size()), c.units);
            EXPECT_TRUE(zero_from(units, c.units.size())) << "zero-filled after the text";
        }
        EXPECT_EQ(count, 0);
    }
}

TEST(PrepareGeneratorText, PassesTheCutCountOn) {
    GeneratorText units;
    std::int32_t count = 5000;
    EXPECT_EQ(prepare_generator_text(u"ER0\\R30000", {65535, 0x7FFFFFFF}, &count, units), KXCPU_POINTS_CUT);
    EXPECT_EQ(count, 2768);
}

TEST(ReadDeviceText, ReadsTheWholeStringAndRefusesANul) {
    EXPECT_EQ(read_device_text(nullptr)->whole(), u"");
    const WString plain = host_string(u"D100");
    EXPECT_EQ(read_device_text(plain.get())->whole(), u"D100");
    // The length of 10 is given explicitly, 6 units, the NUL and 3 more, because a view made from
    // the bare literal would end at the NUL. Such a text is refused as a whole, not shortened to
    // the part in front.
    const WString cut = host_string(std::u16string_view(u"ER2\\R5\0xyz", 10));
    EXPECT_FALSE(read_device_text(cut.get()).has_value());
}

// ---- The rules kxcpu applies to its UTF-8 lines ------------------------------------

// piece, times over.
template <class Char>
std::basic_string<Char> repeated(std::basic_string_view<Char> piece, std::size_t times) {
    std::basic_string<Char> text(piece.size() * times, Char{});
    for (std::size_t i = 0; i < times; ++i) std::copy(piece.begin(), piece.end(), text.begin() + i * piece.size());
    return text;
}

// The same answer for a designation in UTF-8 (as kxcpu reads it) and in
// UTF-16 (as a host hands it).
TEST(RulesSharedWithTools, AnswerAlikeForUtf8AndUtf16) {
    const std::string_view four_byte = "\xF0\x9F\x98\x80";  // two UTF-16 units
    const std::u16string_view pair = u"\U0001F600";
    struct Case {
        std::string utf8;
        std::u16string utf16;
        std::size_t designation_units;
        bool er;
        bool too_long;
    };
    const Case cases[] = {
        {"D100", u"D100", 4, false, false},
        {"5\tER2\\R5", u"5\tER2\\R5", 6, true, false},
        {"ER2", u"ER2", 3, false, false},           // no backslash
        {"E\\R5", u"E\\R5", 4, false, false},     // "E" before it
        {"U3E0\\ER5", u"U3E0\\ER5", 8, false, false},
        {std::string(99, 'D'), std::u16string(99, u'D'), 99, false, false},
        {std::string(100, 'D'), std::u16string(100, u'D'), 100, false, true},
        // 98 units of 4-byte characters and 196 bytes: not too long; 100 units are.
        {repeated(four_byte, 49), repeated(pair, 49), 98, false, false},
        {repeated(four_byte, 50), repeated(pair, 50), 100, false, true},
        // 99 units of 3-byte characters: 297 bytes, still within the buffer.
        {repeated(std::string_view("\xE2\x82\xAC"), 99), std::u16string(99, u'\u20AC'), 99, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::string_view utf8 = designation_of(std::string_view(c.utf8));
        const std::u16string_view utf16 = designation_of(std::u16string_view(c.utf16));
        EXPECT_EQ(utf16.size(), c.designation_units);
        EXPECT_EQ(is_extended_file_register_address(utf8), c.er);
        EXPECT_EQ(is_extended_file_register_address(utf16), c.er);
        EXPECT_EQ(too_long_for_generator(utf8), c.too_long);
        EXPECT_EQ(too_long_for_generator(utf16), c.too_long);
    }
}

// ---- Operation 22 ----------------------------------------------------------------

struct RewriteObject {
    const RewriteTable& table;
    Factory factory;
    std::optional<std::int32_t> point_limit;  // set on the object after the factory
};

TEST(ExtendedFileRegisterConvertOperation, RewritesTheHostStringOnSuccessOnly) {
    // Each table needs an object with its limits. The first and last get them from their factory;
    // the middle one starts as a series object whose point limit is then set to 40000.
    const RewriteObject objects[] = {
        {kRewriteTables[0], CommunicationCPUVA, std::nullopt},
        {kRewriteTables[1], CommunicationCPUVA, 40000},
        {kRewriteTables[2], CommunicationCPUVN70, std::nullopt},
    };
    for (const RewriteObject& object : objects) {
        SCOPED_TRACE(object.table.name);
        const HostCpu cpu(object.factory);
        if (object.point_limit) static_cast<KXCommunicationCPUVA*>(cpu.get())->FileRegisterPointLimit = *object.point_limit;
        for (const RewriteCase& c : object.table.cases) {
            SCOPED_TRACE(printable(c.text) + " count " + std::to_string(c.count));
            kx_wstr text = host_string(c.text).release();
            // Only the handle's value is kept, to tell the same string from an equal copy. After a
            // rewrite it may no longer refer to a live string, so it is compared just for rows
            // whose text stays the same.
            const kx_wstr before = text;
            std::int32_t count = c.count;
            EXPECT_EQ(cpu.ops().ExtendedFileRegisterConvert(cpu.get(), &text, &count), c.result);
            EXPECT_EQ(kx::test::units_of(text), c.after);
            EXPECT_EQ(count, c.count_after);
            if (c.after == c.text) {
                EXPECT_EQ(text, before) << "the string is left as it was";
            }
            // Released by hand because text holds whichever handle the operation left there, the
            // original or its replacement.
            kx_wstr_release(text);
        }
    }
}

TEST(ExtendedFileRegisterConvertOperation, ToleratesNullArguments) {
    const HostCpu cpu(CommunicationCPUVA);
    const auto convert = cpu.ops().ExtendedFileRegisterConvert;
    std::int32_t count = -1;
    kx_wstr text = host_string(u"ER0\\R30000").release();
    EXPECT_EQ(convert(cpu.get(), &text, nullptr), KXCPU_OK) << "no count: never cut";
    EXPECT_EQ(WString::adopt(text).view(), u"ZR30000");

    // A null string pointer and a null string both count as the empty text, which is no extended
    // file register address; the call succeeds and the null string stays null.
    EXPECT_EQ(convert(cpu.get(), nullptr, &count), KXCPU_OK);
    kx_wstr empty = nullptr;
    EXPECT_EQ(convert(cpu.get(), &empty, &count), KXCPU_OK);
    EXPECT_EQ(empty, nullptr);
}

TEST(ExtendedFileRegisterConvertOperation, KeepsASuffixOfAnyLength) {
    const HostCpu cpu(CommunicationCPUVA);
    // At 5002 units the suffix is far beyond the 99 units a text for the generator may have. That
    // limit does not apply to this operation, which only exchanges the front: ER1\R2 becomes 32768
    // + 2 = 32770.
    const std::u16string suffix = u"SZ" + std::u16string(5000, u'7');
    kx_wstr text = host_string(u"ER1\\R2" + suffix).release();
    std::int32_t count = -1;
    EXPECT_EQ(cpu.ops().ExtendedFileRegisterConvert(cpu.get(), &text, &count), KXCPU_OK);
    EXPECT_EQ(WString::adopt(text).view(), u"ZR32770" + suffix);
}

}  // namespace
}  // namespace kx::series::test
