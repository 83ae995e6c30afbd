// Text to record to text to record: the canonical text is stable and every
// record the parser gives comes back from its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <type_traits>
#include <vector>

#include "designation_parser.hpp"
#include "designation_writer.hpp"
#include "device_catalog.hpp"
#include "device_name_table.hpp"
#include "kxcodegen_reference.h"
#include "record_support.hpp"

namespace kx::codegen {
namespace {

using test::edev;
using test::narrow;
using test::u16;

// A designation text written into a buffer of its own.
struct WrittenText {
    std::array<char16_t, kReverseTextUnits> units;
    DesignationText text{units.data()};
    std::u16string_view view() const { return text.view(); }
};

// Parses text, writes the record back, and checks that the written text
// parses to the same record and is written the same way again.
void expect_round_trip(std::u16string_view text, EDevCode& parsed, std::u16string& canonical) {
    ASSERT_EQ(parse_designation(text, parsed), 0u) << narrow(text);
    WrittenText written;
    ASSERT_EQ(write_designation(parsed, written.text), 0u) << narrow(text);
    EDevCode again{};
    ASSERT_EQ(parse_designation(written.view(), again), 0u) << narrow(written.view());
    EXPECT_EQ(again, parsed) << narrow(text);
    WrittenText rewritten;
    ASSERT_EQ(write_designation(again, rewritten.text), 0u);
    EXPECT_EQ(rewritten.view(), written.view());
    canonical = written.view();
}

// One designation for every row of the device name table: the device with the
// number 10 (in its radix), behind a qualifier where it needs one; for a
// qualifier row, the qualifier in front of the first device it admits.
TEST(CodegenRoundTrip, EveryRowOfTheDeviceNameTable) {
    for (const DeviceName& row : kDeviceNameTable) {
        const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
        if (code == 0) break;
        std::u16string text;
        std::uint8_t device_code = code;
        if (const Qualifier* qualifier = qualifier_by_code(code)) {
            device_code = qualifier->devices[0];
            text = std::u16string(row.name_view()) + u"10\\";
        } else if (device_by_code(code)->needs_qualifier()) {
            text = u"U3E0\\";
        }
        text += std::u16string(device_by_code(device_code)->name) + u"10";
        SCOPED_TRACE(narrow(text));

        EDevCode parsed{};
        std::u16string canonical;
        expect_round_trip(text, parsed, canonical);
        EXPECT_EQ(canonical, text);
        EXPECT_EQ(code == device_code ? parsed.DeviceCode : parsed.ExtDeviceCode, code);
        const unsigned radix = device_by_code(device_code)->radix;
        EXPECT_EQ(std::uint32_t{parsed.DeviceNumber}, radix == 16 ? 0x10u : 10u);

        std::u16string lower = text;
        for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
        EDevCode from_lower{};
        ASSERT_EQ(parse_designation(lower, from_lower), 0u);
        EXPECT_EQ(from_lower, parsed);
    }
}

TEST(CodegenRoundTrip, WritesTheCanonicalForm) {
    const struct {
        const char* text;
        const char* canonical;
    } cases[] = {
        {"d0100", "D100"},       {"x0a", "XA"},          {"D100.5Z2", "D100Z2.5"},
        {"zr65541", "ZR65541"},  {"R0065536", "R65536"}, {"u03e0\\g10", "U3E0\\G10"},
        {"j001\\w0010", "J1\\W10"}, {"u\\hg5", "U\\HG5"}, {"bl\\s1z0", "BL\\S1Z0"},
        {"h00ff", "HFF"},        {"W1.a", "W1.A"},       {"K0", "K0"},
    };
    for (const auto& c : cases) {
        EDevCode parsed{};
        std::u16string canonical;
        expect_round_trip(u16(c.text), parsed, canonical);
        EXPECT_EQ(narrow(canonical), c.canonical);
    }
}

TEST(CodegenRoundTrip, RefusesRecordsNoDesignationGives) {
    constexpr std::uint16_t kPrefix = KX_EDEV_FLAG_PREFIX;
    EDevCode with_extra_flags = edev(0x20, 0, 1, 0);
    with_extra_flags.ExtraFlags = 0x80;
    const EDevCode refused[] = {
        with_extra_flags,
        edev(0x00, 0, 0, 0),                     // no device
        edev(0x07, 0, 1, 0),                     // a code no row has
        edev(0xD0, 0, 1, 0),                     // a qualifier code as the device
        edev(0x23, 0, 10, 0),                    // G without its module
        edev(0x23, 0xD0, 10, 0x3E0, kPrefix),    // a module number and the prefix flag
        edev(0x23, 0xD0, 10, 0x1000),            // module number past FFF
        edev(0x20, 0xD1, 1, 1),                  // D behind J
        edev(0x20, 0, 1, 0, kPrefix),            // D has no qualifier to leave out
        edev(0x20, 0, 1, 5),                     // an ExtNumber without qualifier
        edev(0x27, 0x27, 5, 0),                  // a split file register below 65536
        edev(0x28, 0, 65536, 0),                 // an unsplit one above
        edev(0x28, 0x28, 0x10000, 1),            // a low half past 16 bits
        edev(0x20, 0x20, 1, 1),                  // only file registers split
        edev(0x20, 0, 1, 0, 0x0004),             // a flag the library does not set
        edev(0x20, 0, 1, 0, KX_CG_FLAG_BIT, 0, 16), // a bit past 15
        edev(0x01, 0, 1, 0, KX_CG_FLAG_BIT, 0, 1),  // a bit of a bit device
        edev(0x20, 0, 1, 0, 0, 7),               // ExtraWord without the index flag
        edev(0x20, 0, 1, 0, 0, 0, 3),            // ExtraByte without the bit flag
        edev(0xA0, 0, 1, 0, KX_CG_FLAG_INDEX, 1),   // an indexed constant
    };
    for (const EDevCode& r : refused) {
        WrittenText written;
        EXPECT_EQ(write_designation(r, written.text), KX_CG_BAD_RECORD) << testing::PrintToString(r);
        EXPECT_TRUE(written.view().empty());
    }
}

TEST(CodegenRoundTrip, PrefixMarksAreDroppedBeforeWriting) {
    WrittenText written;
    const EDevCode prefixed = edev(0x23, KX_EXT_PREFIXED, 10, 5, KX_EDEV_FLAG_PREFIX);
    ASSERT_EQ(write_designation(without_prefix_marks(prefixed), written.text), 0u);
    EXPECT_EQ(narrow(written.view()), "U\\G10");
    ASSERT_EQ(write_designation(without_prefix_marks(edev(0x20, 0xDA, 100, 7)), written.text), 0u);
    EXPECT_EQ(narrow(written.view()), "D100");
    EXPECT_EQ(without_prefix_marks(edev(0x30, 0xD1, 1, 2)), edev(0x30, 0xD1, 1, 2));
}

// Random designations (fixed seed): a random qualifier, device, number and
// suffixes, in random case, then often mutated by a few random edits. Nothing
// crashes, and every text that parses round-trips.
TEST(CodegenRoundTrip, RandomTextsThatParseRoundTrip) {
    static constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
    static constexpr std::u16string_view kStray = u"\\.Z:0F \t-+\u00C4";
    std::mt19937 random(20240613);
    auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto digits = [&] {
        std::u16string run;
        for (std::size_t n = 1 + below(below(4) == 0 ? 12 : 4); n > 0; --n)
            run += kDigits[below(below(2) ? 10 : 16)];
        return run;
    };

    int accepted = 0, qualified = 0, suffixed = 0;
    for (int n = 0; n < 100000; ++n) {
        std::u16string text;
        const Device* device = &kDevices[below(kDevices.size())];
        if (below(3) == 0) {
            const Qualifier& qualifier = kQualifiers[below(kQualifiers.size())];
            text += qualifier.name;
            if (below(4) != 0) text += digits();
            text += u"\\";
            if (below(4) != 0) {
                const auto last = std::find(qualifier.devices.begin(), qualifier.devices.end(), 0);
                device = device_by_code(qualifier.devices[below(last - qualifier.devices.begin())]);
            }
        } else if (device->needs_qualifier() && below(4) != 0) {
            text += u"U3E0\\";
        }
        text += device->name;
        text += digits();
        if (below(3) == 0) text += u"Z" + digits();
        if (below(3) == 0) text += std::u16string(u".") + kDigits[below(16)];
        for (std::size_t edits = below(2) ? below(4) : 0; edits > 0 && !text.empty(); --edits) {
            const std::size_t at = below(text.size());
            switch (below(3)) {
            case 0: text.erase(at, 1); break;
            case 1: text.insert(at, 1, kStray[below(kStray.size())]); break;
            default: text[at] = kDigits[below(16)]; break;
            }
        }
        for (char16_t& c : text)
            if (c >= u'A' && c <= u'Z' && below(4) == 0) c = c - u'A' + u'a';

        EDevCode parsed{};
        if (parse_designation(text, parsed) != 0) {
            ASSERT_EQ(parsed, EDevCode{}) << narrow(text);
            continue;
        }
        ++accepted;
        qualified += parsed.ExtDeviceCode != 0 || (parsed.Flags & KX_EDEV_FLAG_PREFIX);
        suffixed += (parsed.Flags & (KX_CG_FLAG_BIT | KX_CG_FLAG_INDEX)) != 0;
        std::u16string canonical;
        expect_round_trip(text, parsed, canonical);
        if (testing::Test::HasFatalFailure()) return;
    }
    // the generator is meant to reach every part of the grammar
    EXPECT_GT(accepted, 20000);
    EXPECT_GT(qualified, 2000);
    EXPECT_GT(suffixed, 5000);
}

// Random records (fixed seed), their fields drawn from values near the ones
// designations give: a record is written only when its text parses back to
// it, byte for byte.
TEST(CodegenRoundTrip, RandomRecordsAreWrittenOnlyWhenTheirTextGivesThemBack) {
    std::mt19937 random(20250114);
    auto pick = [&](auto... values) {
        const std::array<std::common_type_t<decltype(values)...>, sizeof...(values)> choices{values...};
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
    };
    auto any = [&](std::uint32_t below) { return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random); };

    int accepted = 0;
    for (int n = 0; n < 200000; ++n) {
        EDevCode r{};
        const Device& device = kDevices[any(kDevices.size())];
        r.DeviceCode = any(8) == 0 ? static_cast<std::uint8_t>(any(256)) : device.code;
        const Qualifier& qualifier = kQualifiers[any(kQualifiers.size())];
        r.ExtDeviceCode = pick(std::uint8_t{0}, std::uint8_t{0}, r.DeviceCode, qualifier.code,
                               static_cast<std::uint8_t>(any(256)));
        r.DeviceNumber = pick(0u, 1u, 100u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu, any(0x20000));
        r.ExtNumber = pick(0u, 0u, 1u, 0xFFFu, 0x1000u, 0xFFFFu, 0x10000u, any(0x2000));
        r.Flags = static_cast<std::uint16_t>(pick(0u, 0u, KX_CG_FLAG_BIT, KX_CG_FLAG_INDEX, KX_EDEV_FLAG_PREFIX,
                                                  KX_CG_FLAG_BIT | KX_CG_FLAG_INDEX, 0x0004u, any(0x10000)));
        r.ExtraWord = static_cast<std::uint16_t>(pick(0u, 0u, 2u, 0xFFFFu));
        r.ExtraByte = static_cast<std::uint8_t>(pick(0u, 0u, 5u, 15u, 16u));
        r.ExtraFlags = static_cast<std::uint8_t>(any(16) == 0 ? 1 : 0);

        WrittenText written;
        if (write_designation(r, written.text) != 0) {
            EXPECT_TRUE(written.view().empty());
            continue;
        }
        ++accepted;
        EDevCode parsed{};
        ASSERT_EQ(parse_designation(written.view(), parsed), 0u) << narrow(written.view());
        ASSERT_EQ(parsed, r) << narrow(written.view());
    }
    EXPECT_GT(accepted, 2000);  // the draw reaches the records designations give
}

}  // namespace
}  // namespace kx::codegen
