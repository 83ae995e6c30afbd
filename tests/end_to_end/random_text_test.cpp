// Random texts (fixed seed) through the conversions, the check-converts and
// the size check with the reference code generator library. For each text:
// no crash (the ASan+UBSan build runs this too), only documented results,
// the twins without range check accept what the range-checked operations
// accept with the same outputs, and the record of every successful detail
// conversion comes back from its text (kind 3) unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "host_calls.hpp"
#include "opened_cpu_test.hpp"
#include "random_texts.hpp"

namespace kx::end_to_end::test {
namespace {

constexpr std::uint32_t kSeed = 0x4B584350u;
constexpr int kTexts = 4000;

constexpr std::uint32_t kConversionResults[] = {KXCPU_OK, KXCPU_BAD_DEVICE, KXCPU_BAD_NUMBER,
                                                KXCPU_POINTS_CUT, KXCPU_BAD_BLOCK};
constexpr std::uint32_t kSizeCheckResults[] = {KXCPU_OK, KXCPU_BAD_DEVICE, KXCPU_BAD_NUMBER,
                                               KXCPU_BAD_BLOCK};

template <std::size_t N>
bool documented(std::uint32_t result, const std::uint32_t (&results)[N]) {
    return std::find(std::begin(results), std::end(results), result) != std::end(results);
}

class EndToEndRandomTexts : public OpenedCpuTest {
protected:
    void convert_every_route(const std::u16string& text, std::int32_t points);
    void expect_round_trip(const std::u16string& text, const EDevCode& record);
    void check_convert_every_way(const std::u16string& text, std::int32_t points);
    void size_check(const std::u16string& text);

    int round_trips = 0;
};

void EndToEndRandomTexts::convert_every_route(const std::u16string& text, std::int32_t points) {
    for (const Route route : kEveryRoute) {
        SCOPED_TRACE(name_of(route));
        const Conversion got = convert(cpu.get(), route, text, points);
        ASSERT_TRUE(documented(got.result, kConversionResults)) << std::hex << got.result;
        if (got.result != KXCPU_POINTS_CUT) {
            EXPECT_EQ(got.points, points);
        }
        if (got.result != KXCPU_OK) {
            EXPECT_EQ(got.record, unwritten_edev());
            continue;
        }
        EXPECT_GE(got.access_size, 1u);
        EXPECT_LE(got.access_size, 4u);
        EXPECT_EQ(got.record, as_written(route, got.record)) << "kind forms write ten bytes";

        const Route twin = unchecked_twin(route);
        if (twin != route) {
            const Conversion unchecked = convert(cpu.get(), twin, text, points);
            EXPECT_EQ(unchecked.result, KXCPU_OK) << name_of(twin);
            EXPECT_EQ(unchecked.record, got.record) << name_of(twin);
            EXPECT_EQ(unchecked.access_size, got.access_size) << name_of(twin);
            EXPECT_EQ(unchecked.address_word, got.address_word) << name_of(twin);
        }
        if (is_detail(route)) expect_round_trip(text, got.record);
    }
}

// The canonical text, behind the number prefix as the host wrote it, gives
// the record again (without range check: a lower-case "zr" passes the range
// check that its canonical "ZR" does not).
void EndToEndRandomTexts::expect_round_trip(const std::u16string& text, const EDevCode& record) {
    const TextBack back = text_of(cpu.get(), record);
    ASSERT_EQ(back.result, KXCPU_OK) << ::testing::PrintToString(record);
    const std::u16string again = std::u16string(prefix_part(host_view(text))) + back.text;
    SCOPED_TRACE("canonical " + printable(again));
    const Conversion second = convert(cpu.get(), kDetailNoRangeCheck, again);
    ASSERT_EQ(second.result, KXCPU_OK);
    EXPECT_EQ(second.record, record);
    ++round_trips;
}

void EndToEndRandomTexts::check_convert_every_way(const std::u16string& text,
                                                  std::int32_t points) {
    for (const std::uint32_t detail_flag : {0u, 1u}) {
        for (const Check check : {kCheck, kCheckEX}) {
            SCOPED_TRACE(std::string(name_of(check)) + ", DetailFlag " +
                         std::to_string(detail_flag));
            const auto count = static_cast<std::uint32_t>(points);
            const CheckOutcome got = check_convert(cpu.get(), check, text, detail_flag, count);
            const CheckOutcome unchecked =
                check_convert(cpu.get(), unchecked_twin(check), text, detail_flag, count);
            for (const CheckOutcome* outcome : {&got, &unchecked}) {
                ASSERT_TRUE(documented(outcome->result, kConversionResults))
                    << std::hex << outcome->result;
                if (outcome->result != KXCPU_OK) {
                    EXPECT_EQ(outcome->result_text, kUnwrittenText);
                    continue;
                }
                EXPECT_TRUE(outcome->radix == 10 || outcome->radix == 16) << outcome->radix;
            }
            if (got.result != KXCPU_OK) continue;
            EXPECT_EQ(unchecked.result, KXCPU_OK) << name_of(unchecked_twin(check));
            EXPECT_EQ(printable(unchecked.result_text), printable(got.result_text));
            EXPECT_EQ(unchecked.radix, got.radix);
        }
    }
}

void EndToEndRandomTexts::size_check(const std::u16string& text) {
    const SizeCheck got = size_check_convert(cpu.get(), text);
    ASSERT_TRUE(documented(got.result, kSizeCheckResults)) << std::hex << got.result;
    EXPECT_EQ(got.result == KXCPU_OK, !(got.record == unwritten_dev()));
}

TEST_F(EndToEndRandomTexts, NothingCrashesAndEverySuccessRoundTrips) {
    RandomTexts source(kSeed);
    for (int n = 0; n < kTexts && !HasFailure(); ++n) {
        const std::u16string text = source.next_text();
        const std::int32_t points = source.next_points();
        SCOPED_TRACE("text " + std::to_string(n) + ": \"" + printable(text) + "\", points " +
                     std::to_string(points));
        convert_every_route(text, points);
        check_convert_every_way(text, points);
        size_check(text);
    }
    // The texts must reach the round trip often enough to test it.
    EXPECT_GE(round_trips, kTexts / 10);
}

}  // namespace
}  // namespace kx::end_to_end::test
