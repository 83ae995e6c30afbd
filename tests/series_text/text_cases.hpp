// The cases of the number prefix split and of the extended file register
// rewrite, shared by the tests of the pure functions and of the operations.
#ifndef KX_TESTS_SERIES_TEXT_TEXT_CASES_HPP
#define KX_TESTS_SERIES_TEXT_TEXT_CASES_HPP

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kxcpu_plc_va.h"
#include "series/text_preprocessing.hpp"

namespace kx::series::test {

// Holds inputs with their expected outcomes as constant tables, so that the tests of the pure
// functions, of the raw operations and of the model classes loop over the same rows. Rewrite rows
// are grouped by the limits their results were worked out for, and a row's outcome holds only
// under the limits of its group. A printable form of the text names the failing row in messages.
struct SplitCase {
    std::u16string_view text;
    std::int32_t prefix;
    std::u16string_view rest;
};

// The first TAB divides the text; with no TAB the prefix is -1 and the rest is the whole text. In
// front of the TAB, white space, one sign and digits are read up to the first other character, so
// 12x34 gives 12 and abc gives 0. Later TABs stay in the rest. A written -1 gives the same prefix
// as no TAB, but its rest is cut.
inline constexpr SplitCase kSplitCases[] = {
    {u"D100", -1, u"D100"},
    {u"12\tD100", 12, u"D100"},
    {u"12\tD100\tX", 12, u"D100\tX"},
    {u"\tD100", 0, u"D100"},
    {u"abc\tD1", 0, u"D1"},
    {u"-3\tD1", -3, u"D1"},
    {u" +8\tM0", 8, u"M0"},
    {u"\t5", 5, u"5"},
    {u"-1\tD0", -1, u"D0"},
    {u"", -1, u""},
    {u"\t", 0, u""},
    {u"7\t", 7, u""},
    {u"+-5\tD0", 0, u"D0"},
    {u"- 5\tD0", 0, u"D0"},
    {u"12x34\tD0", 12, u"D0"},
    // The C locale's white space only.
    {u"\v\f\r\n 7\tD0", 7, u"D0"},
    {u"\u30007\tD0", 0, u"D0"},
    // Clamped to 32 bits.
    {u"2147483647\tD0", 2147483647, u"D0"},
    {u"2147483648\tD0", 2147483647, u"D0"},
    {u"99999999999999999999\tD0", 2147483647, u"D0"},
    {u"-2147483648\tD0", -2147483647 - 1, u"D0"},
    {u"-2147483649\tD0", -2147483647 - 1, u"D0"},
    {u"-99999999999999999999\tD0", -2147483647 - 1, u"D0"},
};

// The address is block * 32768 + number, so ER30518\R0 becomes ZR1000013824. A row whose text is
// the same afterwards was not rewritten, whether it failed or needed no rewrite; the tests rely on
// that to derive the expected flag.
struct RewriteCase {
    std::u16string_view text;
    // The number of points wanted from the address on. From ER0\R30000 the block has 32768 - 30000
    // = 2768 points left, so a count of 5000 is cut. Zero and negative counts pass through
    // unchanged.
    std::int32_t count;
    std::uint32_t result;
    std::u16string_view after;  // the text afterwards
    // Differs from count just in the KXCPU_POINTS_CUT rows, where the count is lowered but the
    // text keeps its ER form.
    std::int32_t count_after;
};

// ExtFileRegisterBlockLimit 65535, FileRegisterPointLimit 0x7FFFFFFF.
inline constexpr RewriteCase kSeriesRewrites[] = {
    {u"D100", -1, KXCPU_OK, u"D100", -1},
    {u"U3E0\\G10", -1, KXCPU_OK, u"U3E0\\G10", -1},
    {u"J1\\W10", -1, KXCPU_OK, u"J1\\W10", -1},
    {u"er1\\R0", -1, KXCPU_OK, u"er1\\R0", -1},
    {u"E\\R1", -1, KXCPU_OK, u"E\\R1", -1},
    {u"\\R1", -1, KXCPU_OK, u"\\R1", -1},
    {u"ER", -1, KXCPU_OK, u"ER", -1},
    {u"5\tER1\\R0", -1, KXCPU_OK, u"5\tER1\\R0", -1},
    {u"ER2\\R5", -1, KXCPU_OK, u"ZR65541", -1},
    {u"ER0\\R0", -1, KXCPU_OK, u"ZR0", -1},
    {u"ER2\\R5.5", -1, KXCPU_OK, u"ZR65541.5", -1},
    {u"ER2\\R5Z2", -1, KXCPU_OK, u"ZR65541Z2", -1},
    {u"ER2\\R5SZ3", -1, KXCPU_OK, u"ZR65541SZ3", -1},
    {u"ER2\\R1.5SZ", -1, KXCPU_BAD_NUMBER, u"ER2\\R1.5SZ", -1},
    {u"ER1\\R0Z1SZ2", -1, KXCPU_BAD_NUMBER, u"ER1\\R0Z1SZ2", -1},
    {u"ER2\\R5S.1", -1, KXCPU_BAD_NUMBER, u"ER2\\R5S.1", -1},  // an S without a Z is no suffix
    {u"ER2\\R5.1S", -1, KXCPU_OK, u"ZR65541.1S", -1},
    {u"ER30518\\R0", -1, KXCPU_OK, u"ZR1000013824", -1},
    {u"ER65534\\R32767", -1, KXCPU_OK, u"ZR2147450879", -1},
    {u"ER2\\D100", -1, KXCPU_BAD_DEVICE, u"ER2\\D100", -1},
    {u"ER2\\", -1, KXCPU_BAD_DEVICE, u"ER2\\", -1},
    {u"ER2\\R", -1, KXCPU_BAD_DEVICE, u"ER2\\R", -1},
    {u"ER2\\Rx1", -1, KXCPU_BAD_DEVICE, u"ER2\\Rx1", -1},
    {u"ER2\\R.5", -1, KXCPU_BAD_DEVICE, u"ER2\\R.5", -1},
    {u"ER2\\R1x", -1, KXCPU_BAD_NUMBER, u"ER2\\R1x", -1},
    {u"ER2\\R1\\R2", -1, KXCPU_BAD_NUMBER, u"ER2\\R1\\R2", -1},
    // The block is checked before the file register part.
    {u"ER\\R100", -1, KXCPU_BAD_BLOCK, u"ER\\R100", -1},
    {u"ERx\\R100", -1, KXCPU_BAD_BLOCK, u"ERx\\R100", -1},
    {u"ER-1\\R0", -1, KXCPU_BAD_BLOCK, u"ER-1\\R0", -1},
    {u"ER65535\\R0", -1, KXCPU_BAD_BLOCK, u"ER65535\\R0", -1},
    {u"ER65535\\D0", -1, KXCPU_BAD_DEVICE, u"ER65535\\D0", -1},
    {u"ER99999999999\\R0", -1, KXCPU_BAD_BLOCK, u"ER99999999999\\R0", -1},
    {u"ER0\\R40000", -1, KXCPU_BAD_NUMBER, u"ER0\\R40000", -1},
    {u"ER0\\R99999999999", -1, KXCPU_BAD_NUMBER, u"ER0\\R99999999999", -1},
    // Point counts: cut at the end of the block; -1 and 0 never.
    {u"ER0\\R30000", 5000, KXCPU_POINTS_CUT, u"ER0\\R30000", 32768 - 30000},
    {u"ER65534\\R30000", 5000, KXCPU_POINTS_CUT, u"ER65534\\R30000", 32768 - 30000},
    {u"ER0\\R32767", 1, KXCPU_OK, u"ZR32767", 1},
    {u"ER0\\R32767", 2, KXCPU_POINTS_CUT, u"ER0\\R32767", 1},
    {u"ER0\\R0", 32768, KXCPU_OK, u"ZR0", 32768},
    {u"ER0\\R0", 32769, KXCPU_POINTS_CUT, u"ER0\\R0", 32768},
    {u"ER0\\R32767", 0, KXCPU_OK, u"ZR32767", 0},
    {u"ER2\\R5", -2147483647 - 1, KXCPU_OK, u"ZR65541", -2147483647 - 1},
    // The sums are exact: 0x7FFFFFFF + 2147450879 runs past the point limit.
    {u"ER65534\\R32767", 0x7FFFFFFF, KXCPU_POINTS_CUT, u"ER65534\\R32767", 32768},
    {u"ER65534\\R32767", 32768, KXCPU_POINTS_CUT, u"ER65534\\R32767", 1},
};

// FileRegisterPointLimit 40000.
inline constexpr RewriteCase kPointLimit40000Rewrites[] = {
    {u"ER1\\R100", 10000, KXCPU_POINTS_CUT, u"ER1\\R100", 40000 - (32768 + 100)},
    {u"ER1\\R7232", -1, KXCPU_BAD_NUMBER, u"ER1\\R7232", -1},
    {u"ER1\\R7231", -1, KXCPU_OK, u"ZR39999", -1},
    {u"ER1\\R7231", 1, KXCPU_OK, u"ZR39999", 1},
    {u"ER1\\R7231", 2, KXCPU_POINTS_CUT, u"ER1\\R7231", 1},
    // The point limit is checked before the number's range.
    {u"ER0\\R39999", -1, KXCPU_BAD_NUMBER, u"ER0\\R39999", -1},
    {u"ER0\\R39999", 5, KXCPU_POINTS_CUT, u"ER0\\R39999", 1},
    {u"ER2\\R0", -1, KXCPU_BAD_NUMBER, u"ER2\\R0", -1},
};

// Both limits 0: every extended file register address fails its block.
inline constexpr RewriteCase kVN70Rewrites[] = {
    {u"ER0\\R0", -1, KXCPU_BAD_BLOCK, u"ER0\\R0", -1},
    {u"ER1\\R5", 3, KXCPU_BAD_BLOCK, u"ER1\\R5", 3},
    {u"ER0\\D0", -1, KXCPU_BAD_DEVICE, u"ER0\\D0", -1},
    {u"ZR0", -1, KXCPU_OK, u"ZR0", -1},
    {u"D100", -1, KXCPU_OK, u"D100", -1},
};

struct RewriteTable {
    const char* name;
    // The block limit, then the point limit, both exclusive: block 65534 passes and 65535 fails;
    // under a point limit of 40000, ER1\R7231 is address 39999 and passes, while ER1\R7232 is
    // 40000 and fails.
    FileRegisterLimits limits;
    std::span<const RewriteCase> cases;
};

// The order is part of the contract: the test of operation 22 picks these entries by index and
// pairs each with an object that has the same limits.
inline constexpr RewriteTable kRewriteTables[] = {
    {"series", {65535, 0x7FFFFFFF}, kSeriesRewrites},
    {"point limit 40000", {65535, 40000}, kPointLimit40000Rewrites},
    {"VN70", {0, 0}, kVN70Rewrites},
};

// A readable form of a text for failure messages (TAB as \t, others as \u).
inline std::string printable(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char16_t c : text) {
        if (c == u'\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            // A backslash falls in this range and is printed single, so ER2\R5 reads as it is
            // written in a device address.
            out += static_cast<char>(c);
        } else {
            out += "\\u";
            // Takes the four hex digits from the highest down, so the ideographic space 0x3000
            // comes out with the digits 3, 0, 0, 0.
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
        }
    }
    return out;
}

}  // namespace kx::series::test

#endif  // KX_TESTS_SERIES_TEXT_TEXT_CASES_HPP
