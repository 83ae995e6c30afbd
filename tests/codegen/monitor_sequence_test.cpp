// Monitor sequences rewrite records into the words a monitor reads.
#include <gtest/gtest.h>

#include <vector>

#include "kxcodegen_reference.h"
#include "monitor_sequence.hpp"
#include "parsed_designation.hpp"
#include "record_support.hpp"

namespace kx::codegen {
namespace {

using test::edev;
using test::parsed;

// Bit device numbers round down to a multiple of 16, so M21Z1 becomes M16Z1 and keeps its index,
// while a bit suffix on a word device is dropped, as in D100.5 to D100. Plain words and constants
// stay as they are. All records go through one call and are compared by position, so the rewrite
// must keep their order.
TEST(CodegenMonitor, RewritesEachRecordIntoItsWord) {
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"M5", "M0"},         {"X1F", "X10"},         {"J1\\X13", "J1\\X10"}, {"M16", "M16"},
        {"D100.5", "D100"},   {"D100Z2.5", "D100Z2"}, {"M21Z1", "M16Z1"},     {"D100", "D100"},
        {"ZR65541", "ZR65541"}, {"K5", "K5"},         {"U\\G10.F", "U\\G10"},
    };
    std::vector<EDevCode> list;
    for (const auto& c : cases) list.push_back(parsed(c.text));
    ASSERT_EQ(rewrite_for_monitor(list.data(), static_cast<std::uint32_t>(list.size())), 0u);
    for (std::size_t n = 0; n < list.size(); ++n)
        EXPECT_EQ(list[n], parsed(cases[n].word)) << cases[n].text;
}

TEST(CodegenMonitor, KeepsThePluginsPrefixMarks) {
    EDevCode list[] = {edev(0x23, KX_EXT_PREFIXED, 10, 5, KX_EDEV_FLAG_PREFIX),
                       edev(0x01, KX_EXT_PREFIXED_D3, 7, 3)};
    ASSERT_EQ(rewrite_for_monitor(list, 2), 0u);
    EXPECT_EQ(list[0], edev(0x23, KX_EXT_PREFIXED, 10, 5, KX_EDEV_FLAG_PREFIX));
    // Number 7 rounds down to 0, while the prefix mark and ExtNumber 3 stay.
    EXPECT_EQ(list[1], edev(0x01, KX_EXT_PREFIXED_D3, 0, 3));
}

// The valid M5 stands before the bad record and would become M0 if records were rewritten as they
// are checked, so the whole list has to be checked before the first write.
TEST(CodegenMonitor, OneBadRecordLeavesTheWholeListUnchanged) {
    EDevCode list[] = {parsed("M5"), edev(0x23, 0, 10, 0), parsed("D1.1")};
    const std::vector<EDevCode> before(std::begin(list), std::end(list));
    EXPECT_EQ(rewrite_for_monitor(list, 3), KX_CG_BAD_RECORD);
    EXPECT_EQ(std::vector<EDevCode>(std::begin(list), std::end(list)), before);
    EXPECT_EQ(rewrite_for_monitor(nullptr, 0), 0u);
    EXPECT_EQ(rewrite_for_monitor(nullptr, 1), KX_CG_NULL_ARGUMENT);
}

}  // namespace
}  // namespace kx::codegen
