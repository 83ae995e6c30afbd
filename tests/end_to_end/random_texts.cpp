/*
 * Draws texts and point counts from one generator, so adding, dropping or reordering a draw
 * changes what a given seed yields from there on. About three texts in four are built in a fixed
 * order of prefix, qualifier, device, number and suffix; the others string such pieces and junk
 * together in random order. About a quarter of either kind is then damaged by one edit. Point
 * counts share the generator, so how calls for texts and counts interleave matters too.
 */
#include "random_texts.hpp"

#include <array>
#include <limits>
#include <string_view>

namespace kx::end_to_end::test {
namespace {

// The size is written out by hand: with too few names the remaining elements would be empty views
// that are still drawn, with too many the array would not compile.
constexpr std::array<std::u16string_view, 55> kDeviceNames = {
    u"M",   u"SM",  u"L",   u"F",   u"V",    u"S",    u"X",    u"Y",    u"FX",  u"FY",  u"B",
    u"SB",  u"DX",  u"DY",  u"D",   u"SD",   u"FD",   u"G",    u"R",    u"ZR",  u"RD",  u"HG",
    u"W",   u"SW",  u"Q",   u"TC",  u"TS",   u"TN",   u"CC",   u"CS",   u"CN",  u"STC", u"STS",
    u"STN", u"LTC", u"LTS", u"LTN", u"LCC",  u"LCS",  u"LCN",  u"LSTC", u"LSTS", u"LSTN", u"Z",
    u"LZ",  u"BL",  u"GV:", u"UV:", u"LV:",  u"LLV:", u"K",    u"H",    u"U",   u"J",   u"ER",
};

// Qualifiers, each with a device it admits.
struct Qualified {
    std::u16string_view qualifier;
    std::u16string_view device;
};
constexpr std::array<Qualified, 12> kQualified = {{
    {u"U3E0\\", u"G"},  {u"U\\", u"HG"},    {u"UFFF\\", u"G"},   {u"U1000\\", u"G"},
    {u"J1\\", u"W"},    {u"J\\", u"X"},     {u"J4095\\", u"SB"}, {u"BL1\\", u"S"},
    {u"BL\\", u"S"},    {u"ER2\\", u"R"},   {u"ER65534\\", u"R"}, {u"ER\\", u"R"},
}};

// Only soup draws from these. Some carry a device letter already, so ER2\R may be followed by
// another device.
constexpr std::array<std::u16string_view, 14> kQualifiers = {
    u"U3E0\\", u"U\\",     u"UFFF\\",   u"U1000\\", u"J1\\",       u"J\\",    u"J4095\\",
    u"BL1\\",  u"BL\\",    u"ER2\\R",   u"ER0\\R",  u"ER65534\\R", u"ER\\R",  u"ER1\\D",
};

constexpr std::array<std::u16string_view, 9> kSuffixes = {
    u".5", u".F", u".", u"Z2", u"Z19", u"Z20", u"Z65536", u"Z", u"SZ1",
};

constexpr std::array<char16_t, 24> kJunk = {
    u' ',    u'+',    u'-',    u'#',    u'\t',   u'\0',   u'\\',   u'.',
    u'Z',    u':',    u'_',    u'%',    0x00E9,  0x00A0,  0x0660,  0xFF10,
    0xFF24,  0xD800,  0xDBFF,  0xDC00,  0xDFFF,  0xFFFF,  0xFEFF,  0x0130,
};

constexpr std::array<std::int32_t, 12> kPointCounts = {
    0, 1, 2, 15, 16, 17, 100, 8192, 32768, -2, std::numeric_limits<std::int32_t>::max(),
    std::numeric_limits<std::int32_t>::min(),
};

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

}  // namespace

std::u16string RandomTexts::next_text() {
    std::u16string text = chance(75) ? designation() : soup();
    if (chance(25)) damage(text);
    return text;
}

std::int32_t RandomTexts::next_points() {
    // Half the calls end here. Of the rest 70 in 100 use the table, which leaves 15 in 100 overall
    // for an arbitrary 32-bit pattern, negative values included.
    if (chance(50)) return -1;
    if (chance(70)) return kPointCounts[below(kPointCounts.size())];
    return static_cast<std::int32_t>(rng_());
}

std::u16string RandomTexts::designation() {
    std::u16string text;
    if (chance(25)) text += digits(10, 1 + below(6)) + u'\t';
    if (chance(5)) text += digits(10, 1 + below(3)) + u'\t';  // a second prefix
    if (chance(30)) {
        const Qualified& q = kQualified[below(kQualified.size())];
        text += q.qualifier;
        // Mostly a device the qualifier admits.
        text += chance(80) ? q.device : kDeviceNames[below(kDeviceNames.size())];
    } else {
        text += kDeviceNames[below(kDeviceNames.size())];
    }
    // Long texts: the number padded with zeros to 90 to 139 units.
    if (chance(5)) {
        // The zeros go between device and number: a lone D with length 90 gets 89 zeros, then its
        // digits.
        const std::size_t length = 90 + below(50);
        if (length > text.size()) text += std::u16string(length - text.size(), u'0');
    }
    // Up to 12 digits can overflow 32 bits, whose largest value takes 10 decimal or 8 hexadecimal
    // digits.
    text += digits(chance(70) ? 10 : 16, 1 + below(chance(10) ? 12 : 5));
    if (chance(40))
        for (std::uint32_t n = 1 + below(2); n > 0; --n) text += kSuffixes[below(kSuffixes.size())];
    if (chance(20))
        for (char16_t& c : text) c = lower(c);
    return text;
}

std::u16string RandomTexts::soup() {
    std::u16string text;
    const std::uint32_t pieces = chance(10) ? 40 + below(40) : 1 + below(12);
    for (std::uint32_t n = 0; n < pieces; ++n) {
        switch (below(5)) {
        case 0: text += kDeviceNames[below(kDeviceNames.size())]; break;
        case 1: text += kQualifiers[below(kQualifiers.size())]; break;
        case 2: text += digits(16, 1 + below(8)); break;
        case 3: text += kSuffixes[below(kSuffixes.size())]; break;
        default: text += junk(); break;
        }
    }
    return text;
}

// radix may be at most 16, the number of digits in the table; leading zeros are kept.
std::u16string RandomTexts::digits(std::uint32_t radix, std::size_t count) {
    std::u16string run;
    for (std::size_t n = 0; n < count; ++n) run += kHexDigits[below(radix)];
    return run;
}

char16_t RandomTexts::junk() { return kJunk[below(kJunk.size())]; }

// Inserts junk, drops a unit, or cuts the text short.
void RandomTexts::damage(std::u16string& text) {
    // below(0) would divide by zero, so an empty text gets position 0. For D100 and position 2,
    // the cases give D1 and 00 with junk between, D10, and D1.
    const std::size_t at = text.empty() ? 0 : below(static_cast<std::uint32_t>(text.size()));
    switch (below(3)) {
    case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), junk()); break;
    case 1:
        if (!text.empty()) text.erase(at, 1);
        break;
    default: text.resize(at); break;
    }
}

}  // namespace kx::end_to_end::test
