// Device ranges: the defaults, the device points items that replace them, and
// the range answers built on them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device_points.hpp"
#include "kxcodegen_reference.h"
#include "parsed_designation.hpp"
#include "record_support.hpp"

namespace kx::codegen {
namespace {

using test::device_points_item;
using test::edev;
using test::parsed;

bool outside(const DevicePoints& points, const char* text) {
    bool out = false;
    EXPECT_EQ(points.check(parsed(text), out), 0u) << text;
    return out;
}

class CodegenPoints : public testing::Test {
protected:
    // Loads the given items (each a vector of 16-bit words) as Open does.
    void load(const std::vector<std::vector<std::uint16_t>>& items) {
        pointers_.clear();
        for (const auto& item : items) pointers_.push_back(item.data());
        points_.load(pointers_.data(), static_cast<std::uint32_t>(pointers_.size()));
    }

    DevicePoints points_;
    std::vector<const void*> pointers_;
};

TEST_F(CodegenPoints, DefaultsWithoutItems) {
    const struct {
        const char* last_inside;
        const char* first_outside;
    } cases[] = {
        {"D12287", "D12288"}, {"M8191", "M8192"},   {"X1FFF", "X2000"}, {"J1\\W1FFF", "J1\\W2000"},
        {"FD4", "FD5"},       {"R32767", "R32768"}, {"Z19", "Z20"},     {"D0Z19", "D0Z20"},
        {"LZ1", "LZ2"},       {"BL319", "BL320"},   {"BL1\\S8191", "BL\\S8192"},
    };
    load({});
    for (const auto& c : cases) {
        EXPECT_FALSE(outside(points_, c.last_inside)) << c.last_inside;
        EXPECT_TRUE(outside(points_, c.first_outside)) << c.first_outside;
    }

    std::int64_t bound = -1, extension = -1;
    EXPECT_EQ(points_.read(parsed("D100"), bound, extension), 0u);
    EXPECT_EQ(bound, 12288);
    EXPECT_EQ(extension, 0);
    EXPECT_EQ(points_.read(parsed("M8"), bound, extension), 0u);
    EXPECT_EQ(bound, 8192);
}

TEST_F(CodegenPoints, DevicesWithoutRange) {
    for (const char* text : {"U3E0\\G4294967295", "U0\\HG99999", "ZR4294967295", "QFFFFFFFF",
                             "GV:100000", "K4294967295", "HFFFF"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(outside(points_, text));
        std::int64_t bound = -1, extension = -1;
        EXPECT_EQ(points_.read(parsed(text), bound, extension), KX_GEN_NO_RANGE);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(extension, 0);
    }
}

TEST_F(CodegenPoints, ItemsReplaceTheDefaults) {
    load({device_points_item({{0x20, 200}, {0x10, 0x100}, {0x23, 20000}}),
          device_points_item({{0x20, 300}}, 0x3401),                   // another identifier: not read
          device_points_item({{0x27, 70000}, {0x07, 5}, {0xA0, 5}})}); // 0x07, 0xA0: skipped
    EXPECT_FALSE(outside(points_, "D199"));
    EXPECT_TRUE(outside(points_, "D200"));
    EXPECT_FALSE(outside(points_, "XFF"));
    EXPECT_TRUE(outside(points_, "X100"));
    EXPECT_FALSE(outside(points_, "U3E0\\G19999"));
    EXPECT_TRUE(outside(points_, "U3E0\\G20000"));
    // a split file register is compared as ExtNumber * 65536 + DeviceNumber
    EXPECT_FALSE(outside(points_, "R69999"));
    EXPECT_TRUE(outside(points_, "R70000"));
    EXPECT_FALSE(outside(points_, "M8191")); // devices no item names keep their defaults
    EXPECT_FALSE(outside(points_, "K5"));

    std::int64_t bound = 0, extension = -1;
    EXPECT_EQ(points_.read(parsed("U3E0\\G0"), bound, extension), 0u);
    EXPECT_EQ(bound, 20000);
    EXPECT_EQ(extension, 0);
    EXPECT_EQ(points_.read(parsed("R0"), bound, extension), 0u);
    EXPECT_EQ(bound, 70000);

    load({}); // every load starts again from the defaults
    EXPECT_FALSE(outside(points_, "U3E0\\G20000"));
    EXPECT_EQ(points_.points(0x20), 12288u);
}

TEST_F(CodegenPoints, LaterEntriesWinAndNoRangeRemovesOne) {
    load({device_points_item({{0x20, 10}, {0x20, 20}}), device_points_item({{0x01, 0}}),
          device_points_item({{0x02, KX_CG_POINTS_NO_RANGE}})});
    EXPECT_EQ(points_.points(0x20), 20u);
    EXPECT_TRUE(outside(points_, "M0")); // no points at all
    EXPECT_FALSE(outside(points_, "SM4294967295"));
    std::int64_t bound = 1, extension = 1;
    EXPECT_EQ(points_.read(parsed("SM0"), bound, extension), KX_GEN_NO_RANGE);
}

TEST_F(CodegenPoints, NullItemsShortItemsAndUnalignedItems) {
    std::vector<std::uint16_t> short_item{2, 0, 0x3400};
    const std::vector<std::uint16_t> item = device_points_item({{0x20, 0x12345}});
    // an item that starts on a 16-bit word but not on a 32-bit one
    std::vector<unsigned char> shifted(item.size() * 2 + 2);
    std::memcpy(shifted.data() + 2, item.data(), item.size() * 2);
    const void* items[] = {nullptr, short_item.data(), shifted.data() + 2};
    points_.load(items, 3);
    EXPECT_EQ(points_.points(0x20), 0x12345u);
    points_.load(nullptr, 5);
    EXPECT_EQ(points_.points(0x20), 12288u);
}

TEST_F(CodegenPoints, ReadsNoFurtherThanTheLastEntryItTakes) {
    // A length far past the data: the library reads at most 256 entries, and
    // the buffer ends exactly there (AddressSanitizer sees any read past it).
    const std::size_t words = 3 + 3 * KX_CG_MAX_POINT_ENTRIES;
    auto item = std::make_unique<std::uint16_t[]>(words);
    std::fill_n(item.get(), words, std::uint16_t{0});
    item[0] = 0xFFFF;
    item[1] = 0x00FF;
    item[2] = KX_CG_ITEM_DEVICE_POINTS;
    item[words - 3] = 0x20;
    item[words - 2] = 77;
    const void* items[] = {item.get()};
    points_.load(items, 1);
    EXPECT_EQ(points_.points(0x20), 77u);
}

TEST_F(CodegenPoints, RecordsNamingNoDevice) {
    bool out = false;
    EXPECT_EQ(points_.check(edev(0x07, 0, 0, 0), out), KX_CG_BAD_RECORD);
    EXPECT_TRUE(out);
    std::int64_t bound = 1, extension = 1;
    EXPECT_EQ(points_.read(edev(0xD0, 0, 0, 0), bound, extension), KX_CG_BAD_RECORD);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(extension, 0);
}

}  // namespace
}  // namespace kx::codegen
