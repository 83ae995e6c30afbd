// The device name table, row by row, and its lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "common/device_name_table.hpp"

namespace {

// One expected row. The name is a view of any length here, while a table row stores five units
// padded with NUL, so names are compared through name_view().
struct Row {
    std::u16string_view name;
    // Sixteen bits wide because the row for Q holds 0x3F3F, whose low byte 0x3F is the value the
    // lookup matches.
    std::uint16_t code;
    std::uint32_t kind;
    std::uint32_t radix;
};

// Written out independently of the table under test.
constexpr Row kExpectedRows[] = {
    {u"M", 0x01, 1, 10},    {u"SM", 0x02, 1, 10},   {u"L", 0x03, 1, 10},    {u"F", 0x04, 1, 10},
    {u"V", 0x05, 1, 10},    {u"S", 0x08, 1, 10},    {u"X", 0x10, 1, 16},    {u"Y", 0x11, 1, 16},
    {u"FX", 0x12, 1, 16},   {u"FY", 0x13, 1, 16},   {u"B", 0x14, 1, 16},    {u"SB", 0x15, 1, 16},
    {u"DX", 0x16, 1, 16},   {u"DY", 0x17, 1, 16},   {u"D", 0x20, 2, 10},    {u"SD", 0x21, 2, 10},
    {u"FD", 0x22, 2, 10},   {u"G", 0x23, 2, 10},    {u"R", 0x27, 2, 10},    {u"ZR", 0x28, 2, 10},
    {u"RD", 0x2C, 2, 10},   {u"HG", 0x2E, 2, 10},   {u"W", 0x30, 2, 16},    {u"SW", 0x31, 2, 16},
    {u"Q", 0x3F3F, 2, 16},  {u"TC", 0x40, 1, 10},   {u"TS", 0x41, 1, 10},   {u"TN", 0x42, 2, 10},
    {u"CC", 0x44, 1, 10},   {u"CS", 0x45, 1, 10},   {u"CN", 0x46, 2, 10},   {u"STC", 0x48, 1, 10},
    {u"STS", 0x49, 1, 10},  {u"STN", 0x4A, 2, 10},  {u"LTC", 0x50, 1, 10},  {u"LTS", 0x51, 1, 10},
    {u"LTN", 0x52, 4, 10},  {u"LCC", 0x54, 1, 10},  {u"LCS", 0x55, 1, 10},  {u"LCN", 0x56, 3, 10},
    {u"LSTC", 0x58, 1, 10}, {u"LSTS", 0x59, 1, 10}, {u"LSTN", 0x5A, 4, 10}, {u"Z", 0x60, 2, 10},
    {u"LZ", 0x62, 3, 10},   {u"BL", 0x72, 1, 10},   {u"U", 0xD0, 2, 16},    {u"J", 0xD1, 2, 10},
    {u"BL", 0xD2, 1, 10},   {u"GV:", 0xE3, 2, 10},  {u"UV:", 0xE8, 2, 10},  {u"LV:", 0xEA, 2, 10},
    {u"LLV:", 0xEB, 2, 10},
};
// Pins the number of expected rows, so a row lost from the list above stops the build. The conform
// tests count the same 53 rows, so a new device changes both places.
static_assert(std::size(kExpectedRows) == 53);

TEST(DeviceNameTable, HoldsTheRowsInOrderThenTheEndRow) {
    // ASSERT rather than EXPECT: the loop indexes the table by the expected count, and a shorter
    // table would be read past its end.
    ASSERT_EQ(kx::kDeviceNameTable.size(), std::size(kExpectedRows) + 1);
    for (std::size_t i = 0; i < std::size(kExpectedRows); ++i) {
        const kx::DeviceName& row = kx::kDeviceNameTable[i];
        const Row& expected = kExpectedRows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        EXPECT_EQ(row.name_view(), expected.name);
        EXPECT_EQ(row.code, expected.code);
        EXPECT_EQ(row.kind, expected.kind);
        EXPECT_EQ(row.radix, expected.radix);
        // Five units: the name, then NUL up to the end.
        for (std::size_t unit = expected.name.size(); unit < 5; ++unit) EXPECT_EQ(row.name[unit], u'\0');
    }
    // Only the low byte of the end row's code has to be zero, since that is the part the lookup
    // compares.
    const kx::DeviceName& end = kx::kDeviceNameTable.back();
    EXPECT_EQ(end.code & 0xFF, 0);
    EXPECT_TRUE(end.name_view().empty());
}

TEST(DeviceNameTable, LookupComparesTheLowByteOfTheCode) {
    const struct {
        std::uint8_t code;
        std::u16string_view name;  // empty: no row
    } cases[] = {
        {0x01, u"M"}, {0x3F, u"Q"},    {0x72, u"BL"},  {0xD2, u"BL"}, {0xEB, u"LLV:"},
        {0x07, u""},  {0x00, u""},     {0xA6, u""},    {0xFF, u""},   {0x52, u"LTN"},
    };
    // Code 0x00 must find nothing although the end row's low byte is zero too: the end row closes
    // the table and is never an answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << unsigned{c.code});
        const kx::DeviceName* row = kx::find_device_name(c.code);
        if (c.name.empty()) {
            EXPECT_EQ(row, nullptr);
        } else {
            // Stops the test before the next line dereferences a null row.
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->name_view(), c.name);
        }
    }
    // "BL" under 0xD2 is its own row, not the first "BL".
    EXPECT_EQ(kx::find_device_name(0xD2)->code, 0xD2);
    // Here the compiler runs the lookup, so it must stay constexpr. Searching 0x3F returns the row
    // with the full code 0x3F3F.
    static_assert(kx::find_device_name(0x3F)->code == 0x3F3F, "usable at compile time");
}

}  // namespace
