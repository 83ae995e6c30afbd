// The six extended conversions through the object's operation table, scripted
// through the fake generator: one table per family, the failure rows with
// what is already written, the calls made, and the twins without range check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_cases.hpp"
#include "conversion_fixture.hpp"

namespace conversions_test {
namespace {

// Serves both as the generator's answer and as the expected record: without a prefix in the text,
// the record comes back as it was decoded. ExtNumber is 0, so the address word is the plain number
// 100.
constexpr EDevCode kD100 = edev({.DeviceCode = 0x20, .DeviceNumber = 100});
// Number 8 is no multiple of 16. EDeviceConvert and its twin refuse it with KXCPU_BAD_NUMBER,
// while the EX and detail conversions accept it, so rows using it must choose their conversions
// accordingly.
constexpr EDevCode kM8 = edev({.DeviceCode = 0x01, .DeviceNumber = 8});
// A multiple of 16, so it passes where kM8 fails. Against a bound of 64 it leaves 32 points, which
// are 2 words for the conversions that count bit devices in words and 32 points under EX.
constexpr EDevCode kM32 = edev({.DeviceCode = 0x01, .DeviceNumber = 32});
// Against a bound of 12 two numbers remain. The kind conversions count four to a number and allow
// 8, the detail conversion counts one to a number and allows 2.
constexpr EDevCode kFD10 = edev({.DeviceCode = 0x22, .DeviceNumber = 10});
// Also stands as the answer for rewritten ER texts. The fake gives its scripted answer for any
// text, so the number need not match the designation that was sent.
constexpr EDevCode kZR100 = edev({.DeviceCode = 0x28, .DeviceNumber = 100});
// The detail rows expect this flag back in the record. The kind rows leave Flags out of theirs,
// because only the first 10 bytes are compared with the row there. In the detail rows, 0x8040 is
// this flag together with bit 0x8000.
constexpr std::uint16_t kPrefixFlag = KX_EDEV_FLAG_PREFIX;

// One D and 98 digits, the longest text that still reaches the generator. The tables keep views
// into these objects, so the objects need static storage and must not become temporaries.
constexpr TextOfLength<99> k99Units(u"D", u'7');
// One unit over the limit: the conversion answers KXCPU_BAD_DEVICE and the generator is not asked.
constexpr TextOfLength<100> k100Units(u"D", u'7');
// Both rewrite to "ZR32769." and digits: 99 and 100 units after the rewrite.
constexpr TextOfLength<98> kErTo99Units(u"ER1\\R1.", u'1');
// Shows that the length is measured after the rewrite. The text has 7 + 92 = 99 units and would
// pass as it stands, but the head grows from 7 to 8 units because 1 * 32768 + 1 = 32769, which
// makes 100.
constexpr TextOfLength<99> kErTo100Units(u"ER1\\R1.", u'1');
// The text the generator must receive for kErTo99Units: 8 units of head and the same 91 digits.
// The head lengths differ by one, so the two sizes have to change together.
constexpr TextOfLength<99> kZr99Units(u"ZR32769.", u'1');

// Rows that hold for several families.
const Case kCommonCases[] = {
    {.name = "a designation of 99 units reaches the generator",
     .conversions = kAll, .text = k99Units.view(), .decoded = kD100,
     .access_size = 2, .address_word = 100, .record = kD100, .sent = k99Units.view()},
    {.name = "an extended file register rewritten to 99 units reaches the generator",
     .conversions = kAll, .text = kErTo99Units.view(), .decoded = kZR100,
     .access_size = 2, .address_word = 100, .record = kZR100, .sent = kZr99Units.view()},
    {.name = "a null record: the other outputs as usual",
     .conversions = kAll, .text = u"D100", .decoded = kD100, .read_range = range(1000),
     .count = 5, .null_record = true, .access_size = 2, .address_word = 100},
    {.name = "a bit device at number 8 where no multiple of 16 is needed",
     .conversions = kKindEX | kKindNoRangeEX | kDetailTwo, .text = u"M8", .decoded = kM8,
     .kind = 1, .access_size = 1, .address_word = 8, .record = kM8},
    {.name = "address word of a J designation: ExtNumber's high bits above DeviceNumber",
     .conversions = kAll, .text = u"J1\\W10",
     .decoded = edev({.DeviceCode = 0x30, .ExtDeviceCode = 0xD1, .DeviceNumber = 10, .ExtNumber = 0x3001}),
     .access_size = 2, .address_word = 0x3000A,
     .record = edev({.DeviceCode = 0x30, .ExtDeviceCode = 0xD1, .DeviceNumber = 10, .ExtNumber = 0x3001})},
    {.name = "address word of a U designation",
     .conversions = kAll, .text = u"U3E0\\G10",
     .decoded = edev({.DeviceCode = 0x23, .ExtDeviceCode = 0xD0, .DeviceNumber = 10, .ExtNumber = 0x3E000}),
     .access_size = 2, .address_word = 0x3E000A,
     .record = edev({.DeviceCode = 0x23, .ExtDeviceCode = 0xD0, .DeviceNumber = 10, .ExtNumber = 0x3E000})},
    {.name = "address word when DeviceCode equals ExtDeviceCode",
     .conversions = kAll, .text = u"G5",
     .decoded = edev({.DeviceCode = 0x23, .ExtDeviceCode = 0x23, .DeviceNumber = 5, .ExtNumber = 2}),
     .access_size = 2, .address_word = 0x20005,
     .record = edev({.DeviceCode = 0x23, .ExtDeviceCode = 0x23, .DeviceNumber = 5, .ExtNumber = 2})},
    {.name = "address word of a ZR designation wraps in 32 bits",
     .conversions = kAll, .text = u"ZR1",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 0x1234, .ExtNumber = 0x12345}),
     .access_size = 2, .address_word = 0x23451234,
     .record = edev({.DeviceCode = 0x28, .DeviceNumber = 0x1234, .ExtNumber = 0x12345})},
};

// EDeviceConvert and EDeviceConvertEX.
const Case kKindCases[] = {
    {.name = "a bit device at number 8 under EDeviceConvertEX",
     .conversions = kKindEX, .text = u"M8", .decoded = kM8, .kind = 1,
     .access_size = 1, .address_word = 8, .record = kM8},
    {.name = "a file register address one below the limit passes",
     .conversions = kKind | kKindEX, .text = u"ZR39999",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 39999}), .point_limit = 40000,
     .access_size = 2, .address_word = 39999,
     .record = edev({.DeviceCode = 0x28, .DeviceNumber = 39999})},
    {.name = "a file register address of 2^31 fails the unsigned comparison",
     .conversions = kRangeChecked, .text = u"ZR2147483648",
     .decoded = edev({.DeviceCode = 0x28, .ExtNumber = 0x8000}),
     .result = KXCPU_BAD_NUMBER, .access_size = 2},
    {.name = "lower-case zr is asked of CheckEDeviceRange",
     .conversions = kKind | kKindEX, .text = u"zr100",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 100, .ExtNumber = 1}), .range_flag = 1,
     .result = KXCPU_BAD_NUMBER, .access_size = 2},
    {.name = "lower-case zr takes its address word from DeviceNumber",
     .conversions = kKind | kKindEX, .text = u"zr100",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 100, .ExtNumber = 1}),
     .read_range = range(1000), .count = 5, .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x28, .DeviceNumber = 100, .ExtNumber = 1})},
    {.name = "lower-case er is not rewritten",
     .conversions = kKind | kKindEX, .text = u"er1\\R0", .decoded = kD100,
     .access_size = 2, .address_word = 100, .record = kD100, .sent = u"er1\\R0"},
    {.name = "count -1: no check and the count stays",
     .conversions = kKind | kKindEX, .text = u"D100", .decoded = kD100, .read_range = range(50),
     .count = -1, .access_size = 2, .address_word = 100, .record = kD100},
    {.name = "no range held for the device (0x4080003): no cut",
     .conversions = kKind | kKindEX, .text = u"D100", .decoded = kD100, .read_range = kNoRange,
     .count = 1000000, .access_size = 2, .address_word = 100, .record = kD100},
    {.name = "other answers of ReadEDeviceRange count as a range",
     .conversions = kKind | kKindEX, .text = u"D100", .decoded = kD100,
     .read_range = {0x1234, 110, 0}, .count = 11, .result = KXCPU_POINTS_CUT,
     .access_size = 2, .address_word = 100, .count_after = 10},
    {.name = "word device: an end equal to the limit passes",
     .conversions = kKind | kKindEX, .text = u"D100", .decoded = kD100, .read_range = range(110),
     .count = 10, .access_size = 2, .address_word = 100, .record = kD100},
    {.name = "word device: one point more is cut and the record left unwritten",
     .conversions = kKind | kKindEX, .text = u"D100", .decoded = kD100, .read_range = range(110),
     .count = 11, .result = KXCPU_POINTS_CUT, .access_size = 2, .address_word = 100,
     .count_after = 10},
    {.name = "the extension raises the limit",
     .conversions = kKind | kKindEX, .text = u"D90",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 90}), .read_range = range(100, 28),
     .count = 38, .access_size = 2, .address_word = 90,
     .record = edev({.DeviceCode = 0x20, .DeviceNumber = 90})},
    {.name = "the cut ignores the extension",
     .conversions = kKind | kKindEX, .text = u"D90",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 90}), .read_range = range(100, 28),
     .count = 50, .result = KXCPU_POINTS_CUT, .access_size = 2, .address_word = 90,
     .count_after = 10},
    {.name = "bit device counted in words: 2 words from 32 fit in 64",
     .conversions = kKind, .text = u"M32", .decoded = kM32, .kind = 1, .read_range = range(64),
     .count = 2, .access_size = 1, .address_word = 32, .record = kM32},
    {.name = "bit device counted in words: 3 words are cut to 2",
     .conversions = kKind, .text = u"M32", .decoded = kM32, .kind = 1, .read_range = range(64),
     .count = 3, .result = KXCPU_POINTS_CUT, .access_size = 1, .address_word = 32,
     .count_after = 2},
    {.name = "bit device counted in points under EX: 32 fit",
     .conversions = kKindEX, .text = u"M32", .decoded = kM32, .kind = 1, .read_range = range(64),
     .count = 32, .access_size = 1, .address_word = 32, .record = kM32},
    {.name = "bit device counted in points under EX: 33 are cut to 32",
     .conversions = kKindEX, .text = u"M32", .decoded = kM32, .kind = 1, .read_range = range(64),
     .count = 33, .result = KXCPU_POINTS_CUT, .access_size = 1, .address_word = 32,
     .count_after = 32},
    {.name = "FD counts four to a number: 8 from 10 fit below 12",
     .conversions = kKind | kKindEX, .text = u"FD10", .decoded = kFD10, .read_range = range(12),
     .count = 8, .access_size = 2, .address_word = 10, .record = kFD10},
    {.name = "FD counts four to a number: 9 are cut to 8",
     .conversions = kKind | kKindEX, .text = u"FD10", .decoded = kFD10, .read_range = range(12),
     .count = 9, .result = KXCPU_POINTS_CUT, .access_size = 2, .address_word = 10,
     .count_after = 8},
    {.name = "a negative count lies past every range",
     .conversions = kKind | kKindEX, .text = u"D100", .decoded = kD100, .read_range = range(200),
     .count = -1000, .result = KXCPU_POINTS_CUT, .access_size = 2, .address_word = 100,
     .count_after = 100},
    {.name = "a small negative count can fit",
     .conversions = kKind | kKindEX, .text = u"D100", .decoded = kD100, .read_range = range(98),
     .count = -2, .access_size = 2, .address_word = 100, .record = kD100},
    {.name = "file register points run past the file register limit",
     .conversions = kKind | kKindEX, .text = u"ZR39990",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 39990}), .point_limit = 40000,
     .count = 20, .result = KXCPU_POINTS_CUT, .access_size = 2, .address_word = 39990,
     .count_after = 10},
    {.name = "ER is rewritten and its address word is DeviceNumber's low 15 bits",
     .conversions = kKind | kKindEX, .text = u"ER2\\R5",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 65541}), .range_flag = 1, .count = 10,
     .access_size = 2, .address_word = 5,
     .record = edev({.DeviceCode = 0x28, .DeviceNumber = 65541}), .sent = u"ZR65541"},
    {.name = "a prefixed ZR text: file register checks, address word from DeviceNumber",
     .conversions = kKind, .text = u"3\tZR100",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 100, .ExtNumber = 1}), .range_flag = 1,
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x28, .DeviceNumber = 100, .ExtNumber = 1}),
     .sent = u"ZR100"},
    {.name = "a prefixed ZR text whose DeviceCode equals ExtDeviceCode: joined address word",
     .conversions = kKind, .text = u"3\tZR100",
     .decoded = edev({.DeviceCode = 0x28, .ExtDeviceCode = 0x28, .DeviceNumber = 100, .ExtNumber = 1}),
     .access_size = 2, .address_word = 65636,
     .record = edev({.DeviceCode = 0x28, .ExtDeviceCode = 0x28, .DeviceNumber = 100, .ExtNumber = 1})},
    {.name = "prefix 5 with the prefix flag: 0x00 becomes 0xD8",
     .conversions = kKind | kKindEX, .text = u"5\tD100",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .Flags = kPrefixFlag}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD8, .DeviceNumber = 100, .ExtNumber = 5}),
     .sent = u"D100"},
    {.name = "prefix 5 with the prefix flag: 0xD3 becomes 0xDA",
     .conversions = kKind | kKindEX, .text = u"5\tD100",
     .decoded = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD3, .DeviceNumber = 100, .Flags = kPrefixFlag}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xDA, .DeviceNumber = 100, .ExtNumber = 5})},
    {.name = "without the prefix flag EDeviceConvert ignores the prefix",
     .conversions = kKind, .text = u"5\tD100", .decoded = kD100,
     .access_size = 2, .address_word = 100, .record = kD100},
    {.name = "without the prefix flag EDeviceConvertEX still applies it",
     .conversions = kKindEX, .text = u"5\tD100", .decoded = kD100,
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD8, .DeviceNumber = 100, .ExtNumber = 5})},
    {.name = "without a prefix any ExtDeviceCode is kept",
     .conversions = kKind | kKindEX, .text = u"D100",
     .decoded = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0x10, .DeviceNumber = 100, .ExtNumber = 7, .Flags = kPrefixFlag}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0x10, .DeviceNumber = 100, .ExtNumber = 7})},
    {.name = "a prefix of -1 counts as none",
     .conversions = kKind | kKindEX, .text = u"-1\tD100",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .Flags = kPrefixFlag}),
     .access_size = 2, .address_word = 100, .record = kD100},
    {.name = "a prefix of 0 is applied",
     .conversions = kKind | kKindEX, .text = u"0\tD100",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .ExtNumber = 9, .Flags = kPrefixFlag}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD8, .DeviceNumber = 100, .ExtNumber = 0})},
};

// EDeviceDetailConvert and EDeviceDetailConvertNoRangeCheck.
const Case kDetailCases[] = {
    {.name = "LTC is converted when the kind is known",
     .conversions = kDetailTwo, .text = u"LTC16",
     .decoded = edev({.DeviceCode = 0x50, .DeviceNumber = 16}), .kind = 1,
     .access_size = 1, .address_word = 16,
     .record = edev({.DeviceCode = 0x50, .DeviceNumber = 16})},
    {.name = "other flag bits and the extra bytes come back as decoded",
     .conversions = kDetailTwo, .text = u"D100",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .Flags = 0x0101, .ExtraWord = 0xBEEF,
                 .ExtraFlags = 0x01, .ExtraByte = 0x77}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .Flags = 0x0101, .ExtraWord = 0xBEEF,
                        .ExtraFlags = 0x01, .ExtraByte = 0x77})},
    {.name = "FD counts like any word device: 2 from 10 fit below 12",
     .conversions = kDetail, .text = u"FD10", .decoded = kFD10, .read_range = range(12),
     .count = 2, .access_size = 2, .address_word = 10, .record = kFD10},
    {.name = "FD counts like any word device: 3 are cut to 2",
     .conversions = kDetail, .text = u"FD10", .decoded = kFD10, .read_range = range(12),
     .count = 3, .result = KXCPU_POINTS_CUT, .access_size = 2, .address_word = 10,
     .count_after = 2},
    {.name = "a bit device counts in words",
     .conversions = kDetail, .text = u"M32", .decoded = kM32, .kind = 1, .read_range = range(64),
     .count = 3, .result = KXCPU_POINTS_CUT, .access_size = 1, .address_word = 32,
     .count_after = 2},
    {.name = "prefix 65537 with the prefix flag and bit 0x8000 fills both halves",
     .conversions = kDetailTwo, .text = u"65537\tD100",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .Flags = 0x8040}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD8, .DeviceNumber = 100,
                        .ExtNumber = 0x00010001, .Flags = 0x8040})},
    {.name = "prefix 65537 on 0xD3 gives 0xDA",
     .conversions = kDetailTwo, .text = u"65537\tD100",
     .decoded = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD3, .DeviceNumber = 100, .Flags = 0x8040}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xDA, .DeviceNumber = 100,
                        .ExtNumber = 0x00010001, .Flags = 0x8040})},
    {.name = "prefix 7 without the flag or a high-half bit clears only the high half",
     .conversions = kDetailTwo, .text = u"7\tD100",
     .decoded = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0x10, .DeviceNumber = 100, .ExtNumber = 0x12345678}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0x10, .DeviceNumber = 100,
                        .ExtNumber = 0x00005678})},
    {.name = "ExtraFlags bit 0x80 puts the prefix into the high half",
     .conversions = kDetailTwo, .text = u"7\tD100",
     .decoded = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0x10, .DeviceNumber = 100,
                 .ExtNumber = 0x12345678, .ExtraFlags = 0x80}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0x10, .DeviceNumber = 100,
                        .ExtNumber = 0x00075678, .ExtraFlags = 0x80})},
    {.name = "the prefix flag marks any ExtDeviceCode",
     .conversions = kDetailTwo, .text = u"7\tD100",
     .decoded = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0x10, .DeviceNumber = 100,
                 .ExtNumber = 0x12345678, .Flags = kPrefixFlag}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD8, .DeviceNumber = 100,
                        .ExtNumber = 0x00000007, .Flags = kPrefixFlag})},
    {.name = "no prefix: ExtNumber and ExtDeviceCode as decoded",
     .conversions = kDetailTwo, .text = u"D100",
     .decoded = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD3, .DeviceNumber = 100,
                 .ExtNumber = 0x12345678, .Flags = 0x8040}),
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD3, .DeviceNumber = 100,
                        .ExtNumber = 0x12345678, .Flags = 0x8040})},
};

// The three conversions without range check.
const Case kNoRangeCheckCases[] = {
    {.name = "a file register address not below the limit is converted",
     .conversions = kNoRangeCheck, .text = u"ZR40000",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 40000}), .point_limit = 40000,
     .access_size = 2, .address_word = 40000,
     .record = edev({.DeviceCode = 0x28, .DeviceNumber = 40000})},
    {.name = "a designation CheckEDeviceRange would reject is converted",
     .conversions = kNoRangeCheck, .text = u"D100", .decoded = kD100, .range_flag = 1,
     .access_size = 2, .address_word = 100, .record = kD100},
    {.name = "points past the range: the count comes back unchanged",
     .conversions = kNoRangeCheck, .text = u"D100", .decoded = kD100, .read_range = range(110),
     .count = 11, .access_size = 2, .address_word = 100, .record = kD100},
    {.name = "prefix rules as the twins'",
     .conversions = kKindNoRangeEX, .text = u"5\tD100", .decoded = kD100,
     .access_size = 2, .address_word = 100,
     .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD8, .DeviceNumber = 100, .ExtNumber = 5})},
};

// Every row of the failure tables: the result and what has reached the
// caller by then (nothing is rolled back; the record is never written).
const Case kFailureRows[] = {
    {.name = "no code generator selected",
     .conversions = kAll, .text = u"D100", .decoded = kD100, .generator_open = false,
     .result = KXCPU_BAD_DEVICE},
    {.name = "extended file register block not below the limit",
     .conversions = kAll, .text = u"ER65535\\R0", .result = KXCPU_BAD_BLOCK, .sent = kNotSent},
    {.name = "extended file register points past the block end",
     .conversions = kAll, .text = u"ER0\\R30000", .count = 5000, .result = KXCPU_POINTS_CUT,
     .count_after = 32768 - 30000, .sent = kNotSent},
    {.name = "extended file register address not below the limit",
     .conversions = kAll, .text = u"ER1\\R7232", .point_limit = 40000,
     .result = KXCPU_BAD_NUMBER, .sent = kNotSent},
    {.name = "a designation of 100 units",
     .conversions = kAll, .text = k100Units.view(), .decoded = kD100,
     .result = KXCPU_BAD_DEVICE, .sent = kNotSent},
    {.name = "an extended file register rewritten to 100 units",
     .conversions = kAll, .text = kErTo100Units.view(), .decoded = kZR100,
     .result = KXCPU_BAD_DEVICE, .sent = kNotSent},
    {.name = "ChangeTextToEdevcode fails",
     .conversions = kAll, .text = u"D100", .decoded = kD100, .decode_result = 0x1234,
     .result = KXCPU_BAD_DEVICE},
    {.name = "ChangeTextToEdevcode answers 0x4000004",
     .conversions = kAll, .text = u"D100", .decoded = kD100,
     .decode_result = KXCPU_NO_GENERATOR, .result = KXCPU_BAD_DEVICE},
    {.name = "ExtraFlags not 0",
     .conversions = kKindFour, .text = u"D100",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .ExtraFlags = 0x01}),
     .result = KXCPU_BAD_DEVICE},
    {.name = "a Flags bit other than the prefix flag",
     .conversions = kKindFour, .text = u"D100",
     .decoded = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .Flags = 0x0041}),
     .result = KXCPU_BAD_DEVICE},
    {.name = "LTC", .conversions = kKindFour, .text = u"LTC0",
     .decoded = edev({.DeviceCode = 0x50}), .result = KXCPU_BAD_DEVICE},
    {.name = "LTS", .conversions = kKindFour, .text = u"LTS0",
     .decoded = edev({.DeviceCode = 0x51}), .result = KXCPU_BAD_DEVICE},
    {.name = "LSTC", .conversions = kKindFour, .text = u"LSTC0",
     .decoded = edev({.DeviceCode = 0x58}), .result = KXCPU_BAD_DEVICE},
    {.name = "LSTS", .conversions = kKindFour, .text = u"LSTS0",
     .decoded = edev({.DeviceCode = 0x59}), .result = KXCPU_BAD_DEVICE},
    {.name = "the kind entry point fails",
     .conversions = kAll, .text = u"D100", .decoded = kD100, .kind_result = 0x1234,
     .result = KXCPU_BAD_DEVICE},
    {.name = "kind 0", .conversions = kAll, .text = u"D100", .decoded = kD100, .kind = 0,
     .result = KXCPU_BAD_DEVICE},
    {.name = "kind 9 is no kind of CheckEDeviceKind",
     .conversions = kKindFour, .text = u"D100", .decoded = kD100, .kind = 9,
     .result = KXCPU_BAD_DEVICE},
    {.name = "kind 11", .conversions = kAll, .text = u"D100", .decoded = kD100, .kind = 11,
     .result = KXCPU_BAD_DEVICE},
    {.name = "kind 5 with LCC (0x54)",
     .conversions = kAll, .text = u"LCC0", .decoded = edev({.DeviceCode = 0x54}), .kind = 5,
     .result = KXCPU_BAD_DEVICE},
    {.name = "a bit device off a multiple of 16",
     .conversions = kKind | kKindNoRange, .text = u"M8", .decoded = kM8, .kind = 1,
     .result = KXCPU_BAD_NUMBER},
    {.name = "a file register address equal to the limit",
     .conversions = kRangeChecked, .text = u"ZR40000",
     .decoded = edev({.DeviceCode = 0x28, .DeviceNumber = 40000}), .point_limit = 40000,
     .result = KXCPU_BAD_NUMBER, .access_size = 2},
    {.name = "CheckEDeviceRange fails",
     .conversions = kRangeChecked, .text = u"D100", .decoded = kD100, .range_result = 0x1234,
     .result = KXCPU_BAD_NUMBER, .access_size = 2},
    {.name = "CheckEDeviceRange gives flag 1",
     .conversions = kRangeChecked, .text = u"D100", .decoded = kD100, .range_flag = 1,
     .result = KXCPU_BAD_NUMBER, .access_size = 2},
    {.name = "the points run past the range",
     .conversions = kRangeChecked, .text = u"D100", .decoded = kD100, .read_range = range(110),
     .count = 11, .result = KXCPU_POINTS_CUT, .access_size = 2, .address_word = 100,
     .count_after = 10},
    {.name = "a prefix on an ExtDeviceCode the prefix rule does not take",
     .conversions = kKindFour, .text = u"5\tD100",
     .decoded = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0x10, .DeviceNumber = 100, .Flags = kPrefixFlag}),
     .result = KXCPU_BAD_DEVICE, .access_size = 2, .address_word = 100},
};

// Address words in these rows join two numbers. For J, 0x3001 >> 12 is 3, placed above bit 16 and
// added to 10: 0x3000A. For U, 0x3E000 >> 12 is 0x3E, giving 0x3E000A. With equal device codes
// ExtNumber is used whole: 2 * 65536 + 5 = 0x20005. For ZR, 0x12345 shifted by 16 loses its top
// digit in 32 bits, leaving 0x23450000 + 0x1234 = 0x23451234.
TEST(ExtendedConversion, CommonRows) { run_cases(kCommonCases); }
// A cut count is the bound minus the number: D100 with 11 points ends at 111, past 110, and
// becomes 10. The extension widens only the test: 90 + 38 = 128 = 100 + 28 passes, but 50 points
// are cut to 100 - 90 = 10. M32 with 3 words ends at 32 + 3 * 16 = 80, past 64, and keeps (64 -
// 32) / 16 = 2. FD10 below 12 keeps (12 - 10) * 4 = 8. ER2\R5 becomes 2 * 32768 + 5 = 65541, whose
// low 15 bits are 5.
TEST(ExtendedConversion, KindConversions) { run_cases(kKindCases); }
// The prefix goes into ExtNumber by halves of 16 bits. 65537 is 0x00010001, so the prefix flag
// with bit 0x8000 sets both halves to 1. Prefix 7 with only ExtraFlags bit 0x80 turns 0x12345678
// into 0x00075678, keeping the low half; with neither flag nor bit the high half is cleared to
// give 0x00005678. All 16 record bytes are compared here, so Flags, ExtraWord and the extra bytes
// must come back as well.
TEST(ExtendedConversion, DetailConversions) { run_cases(kDetailCases); }
// The first three rows hold inputs that the checked conversions refuse or cut: an address equal to
// its limit, a range flag of 1, and 11 points from 100 against 110. Here they must give KXCPU_OK,
// a full record and an untouched count. The last row shows that leaving out the range check does
// not leave out the prefix step.
TEST(ExtendedConversion, ConversionsWithoutRangeCheck) { run_cases(kNoRangeCheckCases); }
// The outputs named in a row show how far the conversion got. A refused kind leaves nothing
// written, a refusal by CheckEDeviceRange leaves the access size, and cut points or a refused
// prefix leave the address word too. ER0\R30000 with 5000 points ends at 35000, past 32768, so the
// count becomes 2768 before the generator is asked. ER1\R7232 is 32768 + 7232 = 40000, equal to
// its limit, and is refused.
TEST(ExtendedConversion, FailuresLeaveWhatWasWritten) { run_cases(kFailureRows); }

// The kind tables: the access size of each kind for the kind and the detail
// conversions (0: rejected with 0x1802001).
TEST(ExtendedConversion, AccessSizeByKind) {
    // The device code is part of the row because kind 5 alone does not settle the size. The two
    // sizes are kept apart because the kind and detail conversions do not accept the same kinds.
    struct Row {
        std::int16_t kind;
        std::uint8_t device_code;
        std::uint32_t kind_size;
        std::uint32_t detail_size;
    };
    // The values -1, 0 and 11 lie just outside the accepted kinds. Kind 5 gives 4 for codes 0x52
    // and 0x5A, 3 for 0x56 and a refusal for 0x54. Kinds 9 and 10 are the only ones on which the
    // families differ: the kind conversions refuse them, the detail conversions give 2 and 3.
    const Row rows[] = {
        {-1, 0x20, 0, 0}, {0, 0x20, 0, 0}, {1, 0x01, 1, 1},  {2, 0x20, 2, 2},  {3, 0x20, 2, 2},
        {4, 0x20, 2, 2},  {5, 0x52, 4, 4}, {5, 0x5A, 4, 4},  {5, 0x56, 3, 3},  {5, 0x54, 0, 0},
        {6, 0x20, 3, 3},  {7, 0x20, 3, 3}, {8, 0x20, 4, 4},  {9, 0x20, 0, 2},  {10, 0x20, 0, 3},
        {11, 0x20, 0, 0},
    };
    std::vector<Case> cases;
    for (const Row& row : rows) {
        // Number 16 meets the multiple-of-16 rule, so a refusal here can only come from the kind.
        // With ExtNumber 0 it is also the expected address word.
        const EDevCode decoded = edev({.DeviceCode = row.device_code, .DeviceNumber = 16});
        // One conversion stands for each family, paired with its column of the table. The first
        // element is a bit of the conversion set, not an ExtendedConversion value, so it can go
        // straight into the case.
        for (const auto& [conversion, size] :
             {std::pair{kKindEX, row.kind_size}, std::pair{kDetail, row.detail_size}}) {
            // The text only has to be well formed, since the fake answers with decoded whatever it
            // is sent. The count keeps its default of -1, so no point check can interfere with the
            // size.
            Case c{.name = "kind", .conversions = conversion, .text = u"X16", .decoded = decoded,
                   .kind = row.kind};
            // Only the result is set. The optional outputs stay nullopt, which makes run_cases
            // require that the access size, the address word and the record were left unwritten.
            if (size == 0) {
                c.result = KXCPU_BAD_DEVICE;
            } else {
                c.access_size = size;
                c.address_word = 16;
                // The text carries no prefix, so the record must equal the decoded value, up to
                // the number of bytes the conversion writes back.
                c.record = decoded;
            }
            // Every case has the same name, so this trace is what tells the rows apart in a
            // failure message. The device code appears in decimal: 0x20 is shown as 32.
            SCOPED_TRACE("kind " + std::to_string(row.kind) + ", code " +
                         std::to_string(row.device_code));
            // A span over the single local case. It is used only during the call, so c need not
            // live longer.
            run_cases(std::span(&c, 1));
        }
    }
}

// The entry points asked, in order.
TEST(ExtendedConversion, CallsTheGeneratorInOrder) {
    // The names are those the fake writes into its log, spelled as in the scripts. Keeping them as
    // std::string lets the expected lists be compared directly with what entries_called returns.
    const std::string kDecode = "ChangeTextToEdevcode";
    const std::string kKindQuery = "CheckEDeviceKind";
    // The detail conversions ask this entry in the place where the kind conversions ask
    // CheckEDeviceKind, so each row's list fits one family only, unless it ends before the kind
    // step.
    const std::string kDetailQuery = "CheckEDeviceKindDetail";
    // Expected only from conversions with range check, and not for texts starting with ZR or
    // rewritten from ER, which are held against the file register limit instead.
    const std::string kRange = "CheckEDeviceRange";
    // Comes last, and only when there is a count to check and CheckEDeviceRange has accepted the
    // device.
    const std::string kRead = "ReadEDeviceRange";
    // A row fixes the text, the generator's answers and the complete list of calls that must
    // follow.
    struct Row {
        const char* name;
        unsigned conversions;
        std::u16string_view text;
        EDevCode decoded;
        // -1 means that no points are checked, which drops the ReadEDeviceRange call.
        std::int32_t count;
        // 1 makes CheckEDeviceRange refuse the device, so the list has to end there.
        std::uint16_t range_flag;
        // Must match in full: an extra, missing or reordered call fails the row. An empty list
        // means the generator is not asked at all.
        std::vector<std::string> calls;
    };
    // The rows for ZR100 and zr100 share the same decoded value, yet only the lower-case one makes
    // the range calls: the choice is made from the text, not from DeviceCode. LTC0 stops after
    // decoding because the kind conversions screen out its device code before asking for a kind.
    // The set kRangeChecked & ~kDetail leaves EDeviceConvert and EDeviceConvertEX, since the
    // detail conversion would log a different kind query.
    const Row rows[] = {
        {"a device with a count", kKind | kKindEX, u"D100", kD100, 5, 0,
         {kDecode, kKindQuery, kRange, kRead}},
        {"a device with a count, detail", kDetail, u"D100", kD100, 5, 0,
         {kDecode, kDetailQuery, kRange, kRead}},
        {"no count: no ReadEDeviceRange", kKind | kKindEX, u"D100", kD100, -1, 0,
         {kDecode, kKindQuery, kRange}},
        {"file register text: no range calls", kKind | kKindEX, u"ZR100", kZR100, 5, 0,
         {kDecode, kKindQuery}},
        {"file register text: no range calls, detail", kDetail, u"ZR100", kZR100, 5, 0,
         {kDecode, kDetailQuery}},
        {"ER rewritten to ZR: no range calls", kKind, u"ER2\\R5", kZR100, 10, 0,
         {kDecode, kKindQuery}},
        {"lower-case zr is no file register text", kKind, u"zr100", kZR100, 5, 0,
         {kDecode, kKindQuery, kRange, kRead}},
        {"out of range: no ReadEDeviceRange", kRangeChecked & ~kDetail, u"D100", kD100, 5, 1,
         {kDecode, kKindQuery, kRange}},
        {"without range check", kKindNoRange | kKindNoRangeEX, u"D100", kD100, 5, 0,
         {kDecode, kKindQuery}},
        {"without range check, detail", kDetailNoRange, u"D100", kD100, 5, 0,
         {kDecode, kDetailQuery}},
        {"screened out before the kind", kKindFour, u"LTC0", edev({.DeviceCode = 0x50}), 5, 0,
         {kDecode}},
        {"too long for the generator", kAll, k100Units.view(), kD100, 5, 0, {}},
    };
    for (const Row& row : rows) {
        for (const Operation& op : kOperations) {
            if ((row.conversions & op.bit) == 0) continue;
            SCOPED_TRACE(std::string(op.name) + ": " + row.name);
            // Constructed inside the loop so that each operation starts with an empty log. The
            // constructor clears the log after opening the generator, so the Open call does not
            // appear in the lists.
            FakeCpu cpu;
            const fakegen::Fake gen = cpu.generator();
            // Only the decoded value is given here. The kind entries are left to the fake's own
            // answers, and the rows that go on to the range calls depend on that kind being
            // accepted.
            gen.on("ChangeTextToEdevcode").edev(row.decoded);
            gen.on("CheckEDeviceRange").flag(row.range_flag);
            // Wide enough that no row is cut: D100 with 5 points ends at 105, far below 1000. The
            // row is about whether the entry is asked, not about its effect on the count.
            gen.on("ReadEDeviceRange").answer(KXCPU_OK).range(1000, 0);
            HostText text(row.text);
            // A copy, because the conversion takes the count by pointer and may write a shorter
            // one back, while the row is used again for the next operation.
            std::int32_t count = row.count;
            std::uint32_t access_size = 0;
            std::uint32_t address_word = 0;
            // A full EDevCode gives enough room for both the 10-byte and the 16-byte conversions.
            EDevCode record{};
            (cpu.operations().*op.slot)(cpu.host(), text.get(), &record, &count, &access_size,
                                        &address_word);
            // The conversion's result is not looked at in this test; the log alone decides. Calls
            // are compared before their details, so a wrong sequence is reported first.
            EXPECT_EQ(entries_called(), row.calls);
            for (const fakegen::Call& call : fakegen::calls()) {
                EXPECT_TRUE(call.live) << call.entry;
                // The option and the text are checked for the decoding call only. For the row that
                // is too long the log is empty and this loop does not run.
                if (call.entry != kDecode) continue;
                EXPECT_EQ(call.option, KX_GEN_OPTION_EDEVCODE);
                // The generator receives a bare pointer to units, so the end of the text has to be
                // marked. This matters most for rewritten or prefix-stripped texts, which differ
                // from the caller's string.
                EXPECT_TRUE(call.text_terminated);
            }
        }
    }
}

// A conversion without range check gives what its twin gives for a
// designation the twin accepts.
TEST(ExtendedConversion, TwinsAgreeOnAcceptedDesignations) {
    // The generator's answers belong to the text here, because both twins must see exactly the
    // same ones for the comparison to mean anything.
    struct Designation {
        std::u16string_view text;
        EDevCode decoded;
        std::int16_t kind;
    };
    // Each entry has to be acceptable to all three checked conversions. That is why the bit device
    // is M32: number 8 would be refused by EDeviceConvert. The prefixed D100 has the prefix flag
    // and ExtDeviceCode 0, a pair that both the kind and the detail rules take. ER2\R5 is decoded
    // as 2 * 32768 + 5 = 65541.
    const Designation designations[] = {
        {u"D100", kD100, 2},
        {u"5\tD100", edev({.DeviceCode = 0x20, .DeviceNumber = 100, .Flags = kPrefixFlag}), 2},
        {u"M32", kM32, 1},
        {u"ZR100", kZR100, 2},
        {u"ER2\\R5", edev({.DeviceCode = 0x28, .DeviceNumber = 65541}), 2},
        {u"J1\\W10", edev({.DeviceCode = 0x30, .ExtDeviceCode = 0xD1, .DeviceNumber = 10, .ExtNumber = 0x3001}), 2},
    };
    // The checked conversion comes first, since the loop takes its outputs as the expected ones.
    // Pairs stay within one variant because EX counts and aligns bit devices differently, and the
    // detail conversions write more bytes.
    const std::pair<ExtendedConversion, ExtendedConversion> twins[] = {
        {ExtendedConversion::Kind, ExtendedConversion::KindNoRangeCheck},
        {ExtendedConversion::KindEX, ExtendedConversion::KindNoRangeCheckEX},
        {ExtendedConversion::Detail, ExtendedConversion::DetailNoRangeCheck},
    };
    // Holds both what goes in and what comes out. The initial values are the same for both twins,
    // so an output that neither of them writes compares equal.
    struct Outputs {
        std::uint32_t result = 0;
        // Anything but -1 makes the checked twin go through the point check. For M32 counted in
        // words, 4 means an end of 32 + 4 * 16 = 96.
        std::int32_t count = 4;
        std::uint32_t access_size = 0;
        std::uint32_t address_word = 0;
        // Raw bytes, so that the defaulted comparison covers the whole record, including bytes
        // that a kind conversion leaves alone. They start at 0 on both sides.
        std::array<std::uint8_t, sizeof(EDevCode)> record{};
        bool operator==(const Outputs&) const = default;
    };
    // Builds a new CPU object and scripts it again for every call. The fake's state is shared and
    // reset by the constructor, so the first object is gone before the second conversion starts,
    // and the conversion is the only thing that differs between two calls.
    const auto convert = [](ExtendedConversion conversion, const Designation& d) {
        FakeCpu cpu;
        const fakegen::Fake gen = cpu.generator();
        gen.on("ChangeTextToEdevcode").edev(d.decoded);
        gen.on("CheckEDeviceKind").kind(d.kind);
        // Both kind entries get the same answer because the lambda serves the kind and the detail
        // conversions, which ask different ones.
        gen.on("CheckEDeviceKindDetail").kind(d.kind);
        // 1 << 24 is 16777216, above every number and count used here, so the checked twin never
        // cuts. A cut would change its count and leave its record unwritten, and the twins would
        // then rightly differ.
        gen.on("ReadEDeviceRange").answer(KXCPU_OK).range(1 << 24, 0);
        HostText text(d.text);
        Outputs out;
        // The member access on operation_of's result binds tighter than .*, so slot is read first
        // and then applied to the table. The outer parentheses are needed because a call would
        // otherwise bind before .* does.
        out.result = (cpu.operations().*operation_of(conversion).slot)(
            cpu.host(), text.get(), out.record.data(), &out.count, &out.access_size,
            &out.address_word);
        return out;
    };
    for (const Designation& d : designations) {
        for (const auto& [twin, without_check] : twins) {
            // The texts hold ASCII characters only, so narrowing each unit to char loses nothing.
            // The name is that of the unchecked conversion, which identifies the pair.
            SCOPED_TRACE(std::string(operation_of(without_check).name) + ": " +
                         std::string(d.text.begin(), d.text.end()));
            const Outputs expected = convert(twin, d);
            // Without this, two conversions failing in the same way would count as agreement. It
            // also ends the test at once, since outputs of a refused designation are no basis for
            // the comparison.
            ASSERT_EQ(expected.result, KXCPU_OK);
            // One comparison covers the result, count, access size, address word and record
            // together, so a failure tells that the twins differ but not in which output.
            EXPECT_TRUE(convert(without_check, d) == expected);
        }
    }
}

// A null text pointer is refused before anything is asked or written.
TEST(ExtendedConversion, NullTextPointer) {
    // All six operations are tried, because each has its own slot in the table.
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // The generator is open on purpose: with none selected the answer would also be
        // KXCPU_BAD_DEVICE, and the test could not tell the two refusals apart.
        FakeCpu cpu;
        std::int32_t count = 5;
        // A value other than 0, so that an output merely cleared on the way out would be noticed
        // too.
        std::uint32_t access_size = 7;
        std::uint32_t address_word = 7;
        // The record pointer is null as well, but that alone is accepted: a common row converts
        // with a null record and gets its other outputs. The refusal therefore comes from the text
        // pointer.
        EXPECT_EQ((cpu.operations().*op.slot)(cpu.host(), nullptr, nullptr, &count, &access_size,
                                               &address_word),
                  KXCPU_BAD_DEVICE);
        EXPECT_EQ(access_size, 7u);
        EXPECT_EQ(address_word, 7u);
        EXPECT_EQ(count, 5);
        // The log was cleared when the object was built, so any entry found here would come from
        // the conversion itself.
        EXPECT_TRUE(fakegen::calls().empty());
    }
}

}  // namespace
}  // namespace conversions_test
