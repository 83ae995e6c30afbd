#include "digest_corpus.hpp"

#include <array>
#include <limits>
#include <random>
#include <string_view>

namespace kx::output_digest::test {
namespace {

using Pieces = std::initializer_list<std::u16string_view>;

// The device names of the series, the qualifier names, and names of none.
constexpr std::array<std::u16string_view, 59> kNames = {
    u"M",    u"SM",   u"L",    u"F",    u"V",   u"S",   u"X",   u"Y",   u"FX",  u"FY",  u"B",   u"SB",
    u"DX",   u"DY",   u"D",    u"SD",   u"FD",  u"G",   u"R",   u"ZR",  u"RD",  u"HG",  u"W",   u"SW",
    u"Q",    u"TC",   u"TS",   u"TN",   u"CC",  u"CS",  u"CN",  u"STC", u"STS", u"STN", u"LTC", u"LTS",
    u"LTN",  u"LCC",  u"LCS",  u"LCN",  u"LSTC", u"LSTS", u"LSTN", u"Z",  u"LZ",  u"BL",  u"GV:", u"UV:",
    u"LV:",  u"LLV:", u"K",    u"H",    u"U",   u"J",   u"ER",  u"DD",  u"A",   u"LSTX", u"GV",
};

// Numbers at the edges: of the default ranges, of 16 and 32 bits, of the
// file register split, in both radices, with leading zeros.
constexpr Pieces kNumbers = {
    u"0",        u"1",          u"9",          u"10",         u"15",        u"16",
    u"99",       u"100",        u"1000",       u"2047",       u"2048",      u"8191",
    u"8192",     u"12287",      u"12288",      u"32767",      u"32768",     u"65535",
    u"65536",    u"65537",      u"99999",      u"524287",     u"524288",    u"4294967295",
    u"4294967296", u"99999999999", u"007",     u"0000000000100", u"F",      u"1F",
    u"FF",       u"FFF",        u"1FFF",       u"2000",       u"FFFF",      u"10000",
    u"FFFFFFFF", u"100000000",  u"A",          u"1A",         u"0F",        u"",
};

// Number prefixes: as the platform reads them (blanks, signs, clamping) and
// the texts around them (no digits, an empty prefix, a second prefix).
constexpr Pieces kPrefixes = {
    u"3\t",  u"0\t",  u"10\t",  u"-1\t",  u"+5\t",  u" 7\t",  u"2147483647\t",  u"2147483648\t",
    u"-2147483649\t", u"\t", u"x\t", u"1\t2\t", u"16\t", u"\v\n12\t", u"1 2\t", u"00000000000000000009\t",
};
constexpr Pieces kPrefixedDesignations = {
    u"D100",   u"M0",     u"X10",     u"ZR123456", u"ER2\\R5",  u"U3E0\\G10", u"J1\\W10", u"U\\G10",
    u"J\\X10", u"BL\\S3", u"K100",    u"D100.1",   u"D100Z1",   u"R32768",    u"LZ1",     u"#D100",
};

constexpr Pieces kQualifiers = {
    u"U0\\",   u"U3E0\\",  u"UFFF\\",  u"U1000\\", u"U\\",     u"u3e0\\",  u"J0\\",     u"J1\\",
    u"J4095\\", u"J4096\\", u"J\\",     u"BL0\\",   u"BL1\\",   u"BL\\",    u"ER0\\",    u"ER1\\",
    u"ER2\\",  u"ER65534\\", u"ER65535\\", u"ER65536\\", u"ER\\", u"er2\\",  u"Z\\",     u"\\",
    u"J1\\J1\\", u"UG\\",  u"ER2R\\",  u"ER99999999999\\",
};
constexpr Pieces kQualifiedNames = {u"G", u"HG", u"X", u"Y", u"B", u"W", u"SB", u"SW", u"S", u"R", u"D", u"ZR", u"M"};
constexpr Pieces kQualifiedNumbers = {u"0", u"10", u"1F", u"32767", u"32768", u"65535", u"4294967295"};

constexpr Pieces kSuffixes = {
    u".0",  u".F",  u".f",  u".G",  u".10",   u".",     u"Z0",   u"Z19",  u"Z20",
    u"Z65535", u"Z65536", u"Z", u"z1", u"Z1.2", u".2Z1", u"Z1Z2", u".1.2", u"SZ1",
};

constexpr std::array<std::int32_t, 10> kPointCounts = {
    1, 10, 16, 17, 100, 8192, 0, -2, std::numeric_limits<std::int32_t>::max(),
    std::numeric_limits<std::int32_t>::min(),
};

// Units a mutation puts in: separators, signs, controls, a NUL, letters
// outside ASCII (some whose low byte is an ASCII letter or digit, some that
// fold to one), full-width forms, surrogates, the largest units.
constexpr std::array<char16_t, 30> kJunk = {
    u' ',   u'+',   u'-',   u'#',   u'\t',  u'\0',  u'\\',  u'.',   u'Z',   u':',
    u'_',   u'%',   0x00E9, 0x00A0, 0x0144, 0x0164, 0x0130, 0x0131, 0x017F, 0x212A,
    0x0660, 0xFF10, 0xFF24, 0xFF44, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF, 0x0A30,
};

// The codes of the series' devices and constants.
constexpr std::array<std::uint8_t, 59> kDeviceCodes = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x20,
    0x21, 0x22, 0x23, 0x27, 0x28, 0x2C, 0x2E, 0x30, 0x31, 0x3F, 0x40, 0x41, 0x42, 0x44, 0x45,
    0x46, 0x48, 0x49, 0x4A, 0x50, 0x51, 0x52, 0x54, 0x55, 0x56, 0x58, 0x59, 0x5A, 0x60, 0x62,
    0x72, 0xE3, 0xE8, 0xEA, 0xEB, 0xA0, 0xA1, 0xA2, 0xA3, 0xA6, 0xA7, 0xD0, 0xD1, 0xD2,
};

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

std::u16string lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = lower(c);
    return out;
}

// Upper case first unit, lower case the rest.
std::u16string mixed(std::u16string_view text) {
    std::u16string out = lower(text);
    if (!out.empty()) out[0] = text[0];
    return out;
}

std::u16string join(std::u16string_view a, std::u16string_view b, std::u16string_view c = {}) {
    std::u16string out(a);
    out += b;
    out += c;
    return out;
}

class CorpusBuilder {
public:
    DigestCorpus build() {
        designations();
        const std::size_t designed = corpus_.texts.size();
        for (std::size_t i = 0; i < designed; ++i)
            for (int n = 0; n < 2; ++n) corpus_.texts.push_back(mutated(corpus_.texts[i]));
        records();
        return std::move(corpus_);
    }

private:
    std::uint32_t below(std::size_t n) { return static_cast<std::uint32_t>(rng_() % n); }
    void add(std::u16string text) { corpus_.texts.push_back(std::move(text)); }

    void designations() {
        add(u"");
        for (const std::u16string_view name : kNames) {
            for (const std::u16string_view number : kNumbers) {
                add(join(name, number));
                add(lower(join(name, number)));
                if (name.size() > 1) add(mixed(join(name, number)));
            }
            for (const std::u16string_view suffix : kSuffixes) {
                add(join(name, u"10", suffix));
                add(join(name, u"1A", suffix));
            }
        }
        for (const std::u16string_view prefix : kPrefixes)
            for (const std::u16string_view designation : kPrefixedDesignations) add(join(prefix, designation));
        for (const std::u16string_view qualifier : kQualifiers)
            for (const std::u16string_view name : kQualifiedNames)
                for (const std::u16string_view number : kQualifiedNumbers) add(join(qualifier, name, number));
        for (const std::u16string_view qualifier : {u"ER2\\R", u"ER65535\\R", u"U3E0\\G", u"J1\\W"})
            for (const std::u16string_view suffix : kSuffixes) add(join(qualifier, u"5", suffix));
        lengths();
    }

    // Texts whose length, or length after the rewrite of an extended file
    // register address, lies around the 100 units of the generator's buffer.
    void lengths() {
        for (std::size_t length = 95; length <= 102; ++length) {
            for (const std::u16string_view head : {u"D", u"3\tD", u"ER2\\R", u"U3E0\\G", u"D1Z"}) {
                std::u16string text(head);
                text.resize(length, u'0');
                add(text);
                add(text + u"1");
            }
        }
        add(std::u16string(300, u'D'));
        add(u"D" + std::u16string(250, u'0') + u"1");
    }

    std::u16string mutated(std::u16string text) {
        const std::size_t at = text.empty() ? 0 : below(text.size());
        const char16_t junk = kJunk[below(kJunk.size())];
        switch (below(8)) {
        case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), junk); break;
        case 1: if (!text.empty()) text.erase(at, 1); break;
        case 2: if (!text.empty()) text[at] = junk; break;
        case 3: if (!text.empty()) text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), text[at]); break;
        case 4: if (at + 1 < text.size()) std::swap(text[at], text[at + 1]); break;
        case 5: if (!text.empty()) text[at] = text[at] >= u'a' && text[at] <= u'z' ? text[at] - 32 : lower(text[at]); break;
        case 6: text.resize(at); break;
        default: text.push_back(junk); break;
        }
        return text;
    }

    void records() {
        for (unsigned code = 0; code < 256; ++code)
            corpus_.records.push_back({static_cast<std::uint8_t>(code), 0, 100, 0, 0, 0, 0, 0});
        constexpr std::array<std::uint8_t, 12> ext_codes = {0, 0, 0, 0xD0, 0xD1, 0xD2, 0xD3, 0xD8, 0xDA, 0x27, 0x28, 0xFF};
        constexpr std::array<std::uint32_t, 10> numbers = {0, 1, 15, 16, 100, 0xFFFF, 0x10000, 0xFFF, 0x1000, 0xFFFFFFFF};
        constexpr std::array<std::uint16_t, 10> flags = {0, 0, 1, 2, 3, 0x40, 0x41, 0x8000, 0x8001, 0x0100};
        constexpr std::array<std::uint16_t, 5> words = {0, 0, 19, 20, 65535};
        constexpr std::array<std::uint8_t, 6> bytes = {0, 0, 5, 15, 16, 0xFF};
        for (int n = 0; n < 6000; ++n) {
            EDevCode r{};
            r.DeviceCode = below(4) == 0 ? static_cast<std::uint8_t>(rng_()) : kDeviceCodes[below(kDeviceCodes.size())];
            r.ExtDeviceCode = below(8) == 0 ? r.DeviceCode : ext_codes[below(ext_codes.size())];
            r.DeviceNumber = below(8) == 0 ? static_cast<std::uint32_t>(rng_()) : numbers[below(numbers.size())];
            r.ExtNumber = below(3) != 0 ? 0 : numbers[below(numbers.size())];
            r.Flags = below(16) == 0 ? static_cast<std::uint16_t>(rng_()) : flags[below(flags.size())];
            r.ExtraWord = words[below(words.size())];
            r.ExtraFlags = below(16) == 0 ? static_cast<std::uint8_t>(1 + below(255)) : 0;
            r.ExtraByte = bytes[below(bytes.size())];
            corpus_.records.push_back(r);
        }
    }

    DigestCorpus corpus_;
    std::mt19937 rng_{20270101}; // a sequence the standard fixes
};

}  // namespace

const DigestCorpus& digest_corpus() {
    static const DigestCorpus corpus = CorpusBuilder().build();
    return corpus;
}

std::int32_t point_count_for(std::size_t index) {
    if (index % 2 == 0) return -1;
    return kPointCounts[(index / 2) % kPointCounts.size()];
}

}  // namespace kx::output_digest::test
