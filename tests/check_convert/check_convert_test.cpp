// The four check-converts: radix, the bit-device rule, the rows the kind
// conversions refuse, what a failure leaves in the request, the twins, the EX
// pair with a nonzero DetailFlag, and the slots of the operation table.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "check_convert_support.hpp"

namespace kx::check_convert::test {
namespace {

// ---- Radix -------------------------------------------------------------------------

class Radix : public CheckConvertTest,
              public ::testing::WithParamInterface<std::tuple<Op, std::int16_t>> {};

// 0 stands for a refusal.
std::uint32_t radix_for(std::int16_t detail_value) {
    // Four neighbouring values share radix 10, so the edges to test are 1 against 2 and 5 against
    // 6.
    if (detail_value >= 2 && detail_value <= 5) return 10;
    // Only 6 gives 16. Whatever is left, negative values included, falls to 0 and so to the
    // refusal branch of the test.
    return detail_value == 6 ? 16 : 0;
}

// Runs one detail value through one check-convert and expects either a full answer or a refusal
// that leaves both Radix and ResultText as they were.
TEST_P(Radix, ComesFromTheDetailValue) {
    const auto [op, detail_value] = GetParam();
    script(u"W10", edev(0x30, 0, 0x10));
    // Must name the device code of the scripted record, 0x30; for another code the detail value
    // would stay at its default of 2 and the test would see radix 10 every time.
    detail(0x30, detail_value);
    HostRequest request(u"W10");
    const std::uint32_t expected = radix_for(detail_value);
    if (expected == 0) {
        EXPECT_EQ(run(op, request), KXCPU_BAD_DEVICE);
        EXPECT_EQ(request->Radix, kUnwritten);
        EXPECT_EQ(request.result_text(), kUnwrittenText);
    } else {
        EXPECT_EQ(run(op, request), KXCPU_OK);
        EXPECT_EQ(request->Radix, expected);
        EXPECT_EQ(request.result_text(), u"W");
    }
}

// Four operations times seven values make 28 tests. The values sit on both sides of each limit,
// and -1 shows that the value is treated as signed.
INSTANTIATE_TEST_SUITE_P(DetailValues, Radix,
                         ::testing::Combine(::testing::ValuesIn(kAllOps),
                                            ::testing::Values<std::int16_t>(-1, 0, 1, 2, 5, 6, 7)));

// ---- Bit device off a multiple of 16 -------------------------------------------------------

struct BitDeviceCase {
    Op op;
    std::uint32_t detail_flag;
    std::uint32_t result;
};

// 0x13 is 19, which leaves 3 when divided by 16. The kind form of the pair without EX refuses such
// a bit device, while the EX conversions and the detail form take it as a single bit access.
TEST_F(CheckConvertTest, BitDeviceAt0x13IsAcceptedByTheEXPairAndTheDetailForm) {
    const BitDeviceCase cases[] = {
        {Op::Check, 0, KXCPU_BAD_NUMBER},
        {Op::CheckNoRangeCheck, 0, KXCPU_BAD_NUMBER},
        {Op::CheckEX, 0, KXCPU_OK},
        {Op::CheckNoRangeCheckEX, 0, KXCPU_OK},
        {Op::Check, 1, KXCPU_OK},
        {Op::CheckNoRangeCheck, 1, KXCPU_OK},
    };
    // Kind 1 makes this a bit device, which is why the accepted rows expect AccessSize 1 where the
    // D rows elsewhere expect 2.
    script(u"M19", edev(0x01, 0, 0x13), 1);
    for (const BitDeviceCase& c : cases) {
        SCOPED_TRACE(std::string(name_of(c.op)) + " DetailFlag " + std::to_string(c.detail_flag));
        HostRequest request(u"M19", c.detail_flag);
        ASSERT_EQ(run(c.op, request), c.result);
        if (c.result == KXCPU_OK) {
            EXPECT_EQ(request->AccessSize, 1u);
            EXPECT_EQ(request->AddressWord, 0x13u);
            EXPECT_EQ(request->Radix, 10u);
            EXPECT_EQ(request.result_text(), u"M");
        } else {  // the kind conversion refuses it before writing anything
            EXPECT_EQ(request->AccessSize, kUnwritten);
            EXPECT_EQ(request->Radix, kUnwritten);
            EXPECT_EQ(request.result_text(), kUnwrittenText);
        }
    }
}

// ---- LTC, LTS, LSTC, LSTS ------------------------------------------------------------

TEST_F(CheckConvertTest, LongTimerContactsAndCoilsNeedTheDetailForm) {
    // Four codes that the kind conversions refuse, with the name the detail form gives for each.
    const struct {
        std::uint8_t code;
        const char16_t* name;
    } rows[] = {{0x50, u"LTC"}, {0x51, u"LTS"}, {0x58, u"LSTC"}, {0x59, u"LSTS"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << unsigned{row.code});
        // Each pass scripts the same designation again, so the test relies on the latest record
        // replacing the earlier one. The text stays LT0 while the name in the result follows the
        // code.
        script(u"LT0", edev(row.code, 0, 0), 1);
        // With no DetailFlag given, the requests take the kind form, and all four operations
        // refuse the code without touching ResultText.
        for (const Op op : kAllOps) {
            HostRequest request(u"LT0");
            EXPECT_EQ(run(op, request), KXCPU_BAD_DEVICE) << name_of(op);
            EXPECT_EQ(request.result_text(), kUnwrittenText);
        }
        // The EX pair is left out because with a nonzero DetailFlag it converts nothing: it would
        // give neither a name nor an AccessSize to compare.
        for (const Op op : {Op::Check, Op::CheckNoRangeCheck}) {
            HostRequest request(u"LT0", 1);
            ASSERT_EQ(run(op, request), KXCPU_OK) << name_of(op);
            EXPECT_EQ(request.result_text(), row.name);
            EXPECT_EQ(request->AccessSize, 1u);
        }
    }
}

// ---- Failures: what the request holds afterwards ---------------------------------------------

struct FailureCase {
    const char* name;
    Op op;
    std::uint32_t detail_flag;
    std::u16string text;
    std::uint32_t point_count;
    // A function rather than data, because the table is built before any fixture exists; the test
    // calls it with its own generator once SetUp is done.
    std::function<void(fakegen::Fake&)> scripts;
    std::uint32_t result;
    // Expected afterwards; kUnwritten for a field not written.
    std::uint32_t point_count_after;
    // This field and the next two show how far the operation got: AccessSize is written first,
    // then AddressWord, then Radix.
    std::uint32_t access_size;
    std::uint32_t address_word;
    std::uint32_t radix;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Scripts the decoding alone, unlike script(), so that a row can decide for itself how the range
// and kind checks answer.
void decodes_d100(fakegen::Fake& gen) { gen.edev(u"D100", edev(0x20, 0, 100)); }

// Read the last columns as a progress mark. A text the generator refuses leaves all fields alone;
// a range failure comes after AccessSize but before AddressWord; a failing kind check or an
// unusable detail value comes after both. Radix and ResultText stay unwritten in every row, even
// in PointsCut, where the device itself is valid.
const FailureCase kFailureCases[] = {
    {"GeneratorRefusesText", Op::Check, 0, u"12\tD100", kNoPointCount,
     [](fakegen::Fake& gen) { gen.on_text("ChangeTextToEdevcode", u"D100").answer(0x1234); },
     KXCPU_BAD_DEVICE, kNoPointCount, kUnwritten, kUnwritten, kUnwritten},
    {"TextOf100Units", Op::CheckNoRangeCheck, 0, u"1\t" + std::u16string(100, u'D'), kNoPointCount,
     [](fakegen::Fake&) {}, KXCPU_BAD_DEVICE, kNoPointCount, kUnwritten, kUnwritten, kUnwritten},
    {"OutOfRange", Op::Check, 0, u"D100", kNoPointCount,
     [](fakegen::Fake& gen) {
         decodes_d100(gen);
         gen.on("CheckEDeviceRange").flag(1);
     },
     KXCPU_BAD_NUMBER, kNoPointCount, 2, kUnwritten, kUnwritten},
    {"DetailOutOfRange", Op::Check, 1, u"D100", kNoPointCount,
     [](fakegen::Fake& gen) {
         decodes_d100(gen);
         gen.on("CheckEDeviceRange").flag(1);
     },
     KXCPU_BAD_NUMBER, kNoPointCount, 2, kUnwritten, kUnwritten},
    {"PointsCut", Op::CheckEX, 0, u"D100", 20,
     [](fakegen::Fake& gen) {
         decodes_d100(gen);
         // The range ends at 110, so from D100 only 110 - 100 = 10 of the 20 requested points
         // remain. That count is written back to the request along with the special result.
         gen.on("ReadEDeviceRange").answer(0).range(110, 0);
     },
     KXCPU_POINTS_CUT, 10, 2, 100, kUnwritten},
    {"BadBlock", Op::CheckNoRangeCheckEX, 0, u"ER65535\\R0", kNoPointCount, [](fakegen::Fake&) {},
     KXCPU_BAD_BLOCK, kNoPointCount, kUnwritten, kUnwritten, kUnwritten},
    {"KindCheckFails", Op::Check, 0, u"D100", kNoPointCount,
     [](fakegen::Fake& gen) {
         decodes_d100(gen);
         // The conversion has already succeeded by now, so AccessSize 2 and AddressWord 100 stay
         // in the request in spite of the error.
         gen.on("CheckEDeviceKindDetail").answer(0x1234);
     },
     KXCPU_BAD_DEVICE, kNoPointCount, 2, 100, kUnwritten},
    {"NoRadix", Op::CheckNoRangeCheck, 1, u"D100", kNoPointCount,
     [](fakegen::Fake& gen) {
         decodes_d100(gen);
         // The kind check itself succeeds here; 7 is refused because it stands for no radix.
         gen.on("CheckEDeviceKindDetail").detail(7);
     },
     KXCPU_BAD_DEVICE, kNoPointCount, 2, 100, kUnwritten},
    {"EXDetailFlagKindCheckFails", Op::CheckEX, 1, u"D100", 5,
     [](fakegen::Fake& gen) { gen.on_device("CheckEDeviceKindDetail", 0).answer(0x1234); },
     KXCPU_BAD_DEVICE, 5, kUnwritten, kUnwritten, kUnwritten},
};

class Failure : public CheckConvertTest, public ::testing::WithParamInterface<FailureCase> {};

// The request is not rolled back on failure, so the expected values differ from row to row.
// ResultText is the exception: a failed call must leave it as it was, which is why it has no
// column in the table.
TEST_P(Failure, LeavesWhatEarlierStepsWrote) {
    const FailureCase& c = GetParam();
    c.scripts(gen_);
    HostRequest request(c.text, c.detail_flag);
    // Set after construction because HostRequest takes only the text and the flag; it has to be in
    // place before run, which may cut it.
    request->PointCount = c.point_count;
    EXPECT_EQ(run(c.op, request), c.result);
    EXPECT_EQ(request->PointCount, c.point_count_after);
    EXPECT_EQ(request->AccessSize, c.access_size);
    EXPECT_EQ(request->AddressWord, c.address_word);
    EXPECT_EQ(request->Radix, c.radix);
    EXPECT_EQ(request.result_text(), kUnwrittenText);
    EXPECT_EQ(request.text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Failure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckConvertTest, WithoutAGeneratorEveryFormFails) {
    // A second CPU object that never gets the DeviceCheckTableMake2 call the fixture makes for
    // cpu(), so it has no generator to ask.
    void* unopened = CommunicationCPUVA();
    ASSERT_NE(unopened, nullptr);
    for (const Op op : kAllOps) {
        // Both flag values matter: even the EX pair with DetailFlag 1, which skips the conversion,
        // needs the generator for its kind check.
        for (const std::uint32_t detail_flag : {0u, 1u}) {
            HostRequest request(u"D100", detail_flag);
            // Qualified because the fixture's own run hides the free function and would use cpu()
            // instead of this object.
            EXPECT_EQ(test::run(op, unopened, request.get()), KXCPU_BAD_DEVICE)
                << name_of(op) << " DetailFlag " << detail_flag;
            EXPECT_EQ(request->Radix, kUnwritten);
            EXPECT_EQ(request.result_text(), kUnwrittenText);
        }
    }
    // The fixture knows nothing of this object, so the test has to delete it.
    DeleteCPU(unopened);
}

TEST_F(CheckConvertTest, NullRequestIsRefused) {
    for (const Op op : kAllOps) EXPECT_EQ(test::run(op, cpu(), nullptr), KXCPU_BAD_DEVICE) << name_of(op);
}

// ---- The twins ---------------------------------------------------------------------------

struct AcceptedText {
    std::u16string text;
    std::uint32_t detail_flag;
    std::u16string designation;
    EDevCode decoded;
    std::int16_t kind;
    std::int16_t detail_value;
};

// The designation column is what the generator is asked for, which can differ from the text beyond
// the prefixes: ER2\R5 is asked for as ZR65541, since 2 * 32768 + 5 = 65541. The rows with
// DetailFlag 1 use codes or kinds for the detail form, such as 0x50, which the kind form refuses.
const AcceptedText kAcceptedTexts[] = {
    {u"D100", 0, u"D100", edev(0x20, 0, 100), 2, 2},
    {u"12\tD100", 0, u"D100", edev(0x20, 0, 100), 2, 5},
    {u"2\t5\tD100", 0, u"D100", edev(0x20, 0, 100, 0, KX_EDEV_FLAG_PREFIX), 2, 2},
    {u"U3E0\\G10", 0, u"U3E0\\G10", edev(0x23, 0xD0, 10, 0x3E0), 2, 2},
    {u"X20", 0, u"X20", edev(0x10, 0, 0x20), 1, 6},
    {u"ZR2000", 0, u"ZR2000", edev(0x28, 0, 2000), 2, 2},
    {u"ER2\\R5", 0, u"ZR65541", edev(0x28, 0, 5, 1), 2, 2},
    {u"LTN3", 0, u"LTN3", edev(0x52, 0, 3), 5, 2},
    {u"4\tAB1", 0, u"AB1", edev(0xA6, 0, 1), 2, 2},
    {u"J1\\W10", 1, u"J1\\W10", edev(0x30, 0xD1, 0x10, 1, KX_EDEV_FLAG_PREFIX), 9, 6},
    {u"3\tLTC5", 1, u"LTC5", edev(0x50, 0, 5), 1, 3},
};

// Two operations that should differ only in whether they check the device range.
struct TwinPair {
    Op checked;
    Op unchecked;
};

class Twins : public CheckConvertTest,
              public ::testing::WithParamInterface<std::tuple<TwinPair, AcceptedText>> {};

// Compares the two answers with each other and not with fixed values, which other tests cover. For
// the EX pair the rows with DetailFlag 1 compare the path without a conversion, where both leave
// AccessSize and AddressWord unwritten.
TEST_P(Twins, GiveTheSameResults) {
    const auto& [pair, accepted] = GetParam();
    script(accepted.designation, accepted.decoded, accepted.kind);
    // The kind is passed again because detail() sets it too, and its default of 2 would overwrite
    // the kind that script() has just set.
    detail(accepted.decoded.DeviceCode, accepted.detail_value, accepted.kind);
    // Each twin gets its own request, so a field that one of them fails to write cannot be hidden
    // by the other's value.
    HostRequest checked(accepted.text, accepted.detail_flag);
    HostRequest unchecked(accepted.text, accepted.detail_flag);
    // Success is required first, as two refused requests would hold the same unwritten markers and
    // compare as equal.
    ASSERT_EQ(run(pair.checked, checked), KXCPU_OK);
    ASSERT_EQ(run(pair.unchecked, unchecked), KXCPU_OK);
    EXPECT_EQ(unchecked.result_text(), checked.result_text());
    EXPECT_EQ(unchecked->Radix, checked->Radix);
    EXPECT_EQ(unchecked->AccessSize, checked->AccessSize);
    EXPECT_EQ(unchecked->AddressWord, checked->AddressWord);
}

void PrintTo(const TwinPair& pair, std::ostream* os) { *os << name_of(pair.unchecked); }
void PrintTo(const AcceptedText& a, std::ostream* os) { *os << testing::PrintToString(a.text); }

// Two pairs times eleven texts make 22 tests. No name function is given, so googletest numbers
// them and the PrintTo functions above make the parameters readable.
INSTANTIATE_TEST_SUITE_P(
    AcceptedTexts, Twins,
    ::testing::Combine(::testing::Values(TwinPair{Op::Check, Op::CheckNoRangeCheck},
                                         TwinPair{Op::CheckEX, Op::CheckNoRangeCheckEX}),
                       ::testing::ValuesIn(kAcceptedTexts)));

TEST_F(CheckConvertTest, OnlyTheNoRangeCheckTwinsAcceptADeviceOutOfRange) {
    script(u"D100", edev(0x20, 0, 100));
    gen_.on("CheckEDeviceRange").flag(1);
    // Ends the range right after D100. If an operation cut the points, PointCount would drop from
    // 50 to 101 - 100 = 1, so the check below would notice it.
    gen_.on("ReadEDeviceRange").answer(0).range(101, 0);
    for (const Op op : kAllOps) {
        for (const std::uint32_t detail_flag : {0u, 1u}) {
            // In this combination the EX pair converts no device, so there is nothing to be out of
            // range and the expected results would not hold.
            if (detail_flag != 0 && (op == Op::CheckEX || op == Op::CheckNoRangeCheckEX)) continue;
            HostRequest request(u"D100", detail_flag);
            request->PointCount = 50;
            const bool unchecked = op == Op::CheckNoRangeCheck || op == Op::CheckNoRangeCheckEX;
            EXPECT_EQ(run(op, request), unchecked ? KXCPU_OK : KXCPU_BAD_NUMBER)
                << name_of(op) << " DetailFlag " << detail_flag;
            EXPECT_EQ(request->PointCount, 50u) << "the point count is never cut here";
            if (unchecked) {
                EXPECT_EQ(request.result_text(), u"D");
            }
        }
    }
}

// ---- The EX pair with a nonzero DetailFlag ------------------------------------------------

TEST_F(CheckConvertTest, EXPairWithDetailFlagConvertsNothing) {
    // 301 units, far more than a designation may have: a text of 100 units is refused when it has
    // to be converted, but here the qualifier is only copied.
    const std::u16string long_qualifier = std::u16string(300, u'U') + u"\\";
    const struct {
        std::u16string text;
        std::int16_t detail_value;
        std::u16string expected;
        std::uint32_t radix;
    } cases[] = {
        {u"7\tU3E0\\G10", 2, u"7\tU3E0\\", 10},
        {u"D100", 6, u"", 16},
        {u"\tJ1\\W10", 5, u"0\tJ1\\", 10},
        {long_qualifier + u"G1", 2, long_qualifier, 10},
    };
    for (const Op op : {Op::CheckEX, Op::CheckNoRangeCheckEX}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name_of(op)) + " " + testing::PrintToString(c.text));
            // The log would otherwise keep calls from earlier passes, and the count and last-call
            // checks below must speak for this run alone.
            fakegen::clear_log();
            // Scripted for device code 0, since with no conversion the kind check gets an empty
            // record whatever the text says.
            detail(0, c.detail_value);
            HostRequest request(c.text, 1);
            request->PointCount = 3;
            ASSERT_EQ(run(op, request), KXCPU_OK);
            // Prefix and qualifier are still split from the text, but the name stays empty:
            // "\tJ1\W10" gives "0\tJ1\", and plain D100 gives an empty text.
            EXPECT_EQ(request.result_text(), c.expected);
            EXPECT_EQ(request->Radix, c.radix);
            EXPECT_EQ(request->PointCount, 3u);
            EXPECT_EQ(request->AccessSize, kUnwritten);
            EXPECT_EQ(request->AddressWord, kUnwritten);
            EXPECT_EQ(gen_.count("ChangeTextToEdevcode"), 0u);
            EXPECT_EQ(gen_.last("CheckEDeviceKindDetail").edev, edev(0, 0, 0));
        }
    }
}

// ---- Operation table slots -------------------------------------------------------------------

TEST_F(CheckConvertTest, SlotsReachTheirOwnVariant) {
    using Slot = decltype(KXCpuOperations::DeviceCheckConvert);
    const KXCpuOperations& ops = *kxcpu_operations(cpu());
    // The two flags form all four combinations, so the pair of answers below identifies a variant
    // and a swapped slot cannot pass.
    const struct {
        const char* name;
        Slot slot;
        bool ex;
        bool checks_ranges;
    } slots[] = {
        {"slot 3", ops.DeviceCheckConvert, false, true},
        {"slot 4", ops.DeviceCheckConvertEX, true, true},
        {"slot 18", ops.DeviceCheckConvertNoRangeCheck, false, false},
        {"slot 19", ops.DeviceCheckConvertNoRangeCheckEX, true, false},
    };
    script(u"M19", edev(0x01, 0, 0x13), 1);
    script(u"D100", edev(0x20, 0, 100));
    // Limited to code 0x20 so that M19 passes the range check; its answer then depends only on
    // whether the slot is an EX variant.
    gen_.on_device("CheckEDeviceRange", 0x20).flag(1);
    // M19 tells EX from the others and D100 tells checked from unchecked. Slot 4, for example,
    // must answer KXCPU_OK and then KXCPU_BAD_NUMBER, while slot 18 must answer the reverse.
    for (const auto& s : slots) {
        HostRequest bit_device(u"M19");
        EXPECT_EQ(s.slot(cpu(), bit_device.get()), s.ex ? KXCPU_OK : KXCPU_BAD_NUMBER) << s.name;
        HostRequest out_of_range(u"D100");
        EXPECT_EQ(s.slot(cpu(), out_of_range.get()), s.checks_ranges ? KXCPU_BAD_NUMBER : KXCPU_OK)
            << s.name;
    }
}

}  // namespace
}  // namespace kx::check_convert::test
