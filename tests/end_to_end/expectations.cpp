/*
 * Runs tables of cases against the plug-in's exports and compares what comes back with each row.
 * The three loops share one shape: visit each single route or check, skip those outside the row's
 * mask, call through convert or check_convert, then compare. The result code is compared first and
 * decides which outputs are looked at next.
 */
#include "expectations.hpp"

#include <gtest/gtest.h>

namespace kx::end_to_end::test {

void expect_conversions(void* cpu, std::span<const ConversionCase> cases) {
    for (const ConversionCase& c : cases) {
        for (const Route route : kEveryRoute) {
            if (!(c.routes & route)) continue;
            SCOPED_TRACE(printable(c.text) + " by " + name_of(route));
            const Conversion got = convert(cpu, route, c.text);
            EXPECT_EQ(got.result, c.result);
            // The wrong result is already reported; comparing the outputs as well would only add
            // follow-on failures.
            if (got.result != c.result) continue;
            EXPECT_EQ(got.points, KXCPU_NONE) << "no point count stays none";
            if (c.result != KXCPU_OK) {
                EXPECT_EQ(got.record, unwritten_edev()) << "a failure writes no record";
                continue;
            }
            // Some routes fill only the front of the buffer, so the expected record gets the same
            // unwritten tail before the comparison.
            EXPECT_EQ(got.record, as_written(route, c.record));
            EXPECT_EQ(got.access_size, c.access_size);
            EXPECT_EQ(got.address_word, c.address_word);
        }
    }
}

void expect_point_counts(void* cpu, std::span<const PointCountCase> cases) {
    for (const PointCountCase& c : cases) {
        for (const Route route : kEveryRoute) {
            if (!(c.routes & route)) continue;
            SCOPED_TRACE(printable(c.text) + " with " + std::to_string(c.points) + " points by " +
                         name_of(route));
            const Conversion got = convert(cpu, route, c.text, c.points);
            EXPECT_EQ(got.result, c.result);
            if (got.result != c.result) continue;
            // A cut hands back a count too: D12278 with 11 points gives 10 on a range-checked
            // route. Other failures must leave the passed count as it was.
            const bool counted = c.result == KXCPU_OK || c.result == KXCPU_POINTS_CUT;
            EXPECT_EQ(got.points, counted ? c.points_back : c.points);
            // Compares two truth values: the record must still hold its preset exactly when the
            // result is not KXCPU_OK, so a cut count leaves it unwritten as well.
            EXPECT_EQ(got.record == unwritten_edev(), c.result != KXCPU_OK)
                << "the record is written on success only";
        }
    }
}

void expect_check_converts(void* cpu, std::span<const CheckCase> cases) {
    for (const CheckCase& c : cases) {
        for (const Check check : kEveryCheck) {
            if (!(c.checks & check)) continue;
            SCOPED_TRACE(printable(c.text) + " by " + name_of(check) + ", DetailFlag " +
                         std::to_string(c.detail_flag));
            const CheckOutcome got = check_convert(cpu, check, c.text, c.detail_flag);
            EXPECT_EQ(got.result, c.result);
            if (got.result != c.result) continue;
            if (c.result != KXCPU_OK) {
                EXPECT_EQ(got.result_text, kUnwrittenText) << "assigned on success only";
                EXPECT_EQ(got.radix, kUnwritten);
                continue;
            }
            EXPECT_EQ(printable(got.result_text), printable(c.result_text));
            EXPECT_EQ(got.radix, c.radix);
            EXPECT_EQ(got.access_size, c.access_size);
            EXPECT_EQ(got.address_word, c.address_word);
            EXPECT_EQ(got.point_count, 0xFFFFFFFFu);
        }
    }
}

}  // namespace kx::end_to_end::test
