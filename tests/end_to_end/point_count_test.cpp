// Point counts against the reference library's ranges: in range, ending
// exactly at the end of the range, and running past it (0x1802005 with the
// count cut), with the default ranges and with a device points item (0x3400)
// in the parameter block.
#include <gtest/gtest.h>

#include "expectations.hpp"
#include "kxcodegen_reference.h"
#include "opened_cpu_test.hpp"

namespace kx::end_to_end::test {
namespace {

using namespace code;

// Bit devices count in words of 16 points in DeviceConvert kinds 0 and 1 and
// in points in DeviceConvertEX; FD counts four words to a device number in
// the kind forms.
TEST(EndToEndPointCount, DefaultRanges) {
    const PointCountCase cases[] = {
        {u"D100", kAllRoutes, 10, kOk, 10},
        {u"D12278", kAllRoutes, 10, kOk, 10},  // ends at D's 12288 points
        {u"D12278", kRangeChecked, 11, kCut, 10},
        {u"D12278", kUnchecked, 11, kOk, 11},
        {u"D100", kRangeChecked, -2, kOk, -2},
        {u"D100", kRangeChecked, -1000, kCut, 12288 - 100},
        {u"M8176", kConvert | kDetail, 1, kOk, 1},
        {u"M8176", kConvert | kDetail, 2, kCut, 1},
        {u"M8176", kConvertEX, 16, kOk, 16},
        {u"M8176", kConvertEX, 17, kCut, 16},
        {u"M8180", kDetail, 1, kCut, 0},
        {u"M8180", kConvertEX, 12, kOk, 12},
        {u"M8180", kConvertEX, 13, kCut, 12},
        {u"FD1", kConvert | kConvertEX, 16, kOk, 16},  // FD has 5 points
        {u"FD1", kConvert | kConvertEX, 17, kCut, 16},
        {u"FD1", kDetail, 4, kOk, 4},
        {u"FD1", kDetail, 5, kCut, 4},
        {u"J1\\W1FF0", kRangeChecked, 16, kOk, 16},
        {u"J1\\W1FF0", kRangeChecked, 17, kCut, 16},
        {u"ZR2147483600", kRangeChecked, 47, kOk, 47},  // the file register limit
        {u"ZR2147483600", kRangeChecked, 48, kCut, 47},
        {u"ZR2147483600", kUnchecked, 48, kOk, 48},
        {u"ER2\\R32760", kAllRoutes, 8, kOk, 8},  // the end of the block
        {u"ER2\\R32760", kAllRoutes, 9, kCut, 8},
        {u"U3E0\\G10", kRangeChecked, 0x7FFFFFFF, kOk, 0x7FFFFFFF},  // G has no range
        {u"K100", kRangeChecked, 0x7FFFFFFF, kOk, 0x7FFFFFFF},
    };
    HostCpu cpu;
    cpu.open();
    expect_point_counts(cpu.get(), cases);
}

TEST(EndToEndPointCount, DevicePointsItem) {
    const Words block = counted_block(device_points_item({{D, 200}, {X, KX_CG_POINTS_NO_RANGE}, {CN, 10}}));
    const PointCountCase cases[] = {
        {u"D150", kRangeChecked, 50, kOk, 50},
        {u"D150", kRangeChecked, 51, kCut, 50},
        {u"D150", kUnchecked, 51, kOk, 51},
        {u"D200", kRangeChecked, KXCPU_NONE, kBadNumber, KXCPU_NONE},
        {u"D12278", kRangeChecked, 10, kBadNumber, 10},
        {u"X2000", kRangeChecked, 0x100000, kOk, 0x100000},  // no range now
        {u"CN9", kRangeChecked, 1, kOk, 1},
        {u"CN9", kRangeChecked, 2, kCut, 1},
        {u"M8176", kConvert, 2, kCut, 1},  // devices the item leaves out keep their defaults
    };
    HostCpu cpu;
    cpu.open(kMainCpuType, block.data());
    expect_point_counts(cpu.get(), cases);

    const PointCountCase defaults_again[] = {
        {u"D12278", kRangeChecked, 10, kOk, 10},
        {u"X2000", kRangeChecked, KXCPU_NONE, kBadNumber, KXCPU_NONE},
    };
    cpu.open();
    expect_point_counts(cpu.get(), defaults_again);
}

TEST(EndToEndPointCount, CheckConvertCutsThePointCount) {
    HostCpu cpu;
    cpu.open();
    for (const Check check : kEveryCheck) {
        SCOPED_TRACE(name_of(check));
        const bool checked = (check & kRangeCheckedChecks) != 0;
        const CheckOutcome got = check_convert(cpu.get(), check, u"D12278", 0, 11);
        EXPECT_EQ(got.result, checked ? kCut : kOk);
        EXPECT_EQ(got.point_count, checked ? 10u : 11u);
        EXPECT_EQ(printable(got.result_text), printable(checked ? kUnwrittenText : u"D"));
    }
}

}  // namespace
}  // namespace kx::end_to_end::test
