// Kinds, detail values and size classes, and their agreement with the access
// sizes and radices the plug-in derives from them.
#include <gtest/gtest.h>

#include "designation_parser.hpp"
#include "device_catalog.hpp"
#include "device_kinds.hpp"
#include "device_name_table.hpp"
#include "kxcodegen_reference.h"
#include "record_support.hpp"

namespace kx::codegen {
namespace {

using test::edev;
using test::u16;

// Parses designations or builds records from bare codes, asks for their kind, detail kind and size
// class, and checks that the answers agree with each other and with the device name table. The
// table holds an access size where kind_of gives a kind, so plugin_access_size translates between
// the two. This constant exists only in the case table: kind_of itself reports the missing kind by
// its return code and leaves the kind at 0.
constexpr std::int16_t kNoKind = -1;

// detail_kind repeats kind, except for a word with a bit suffix, which has no kind and gets detail
// kind 9.
struct KindCase {
    const char* text;
    std::int16_t kind; // kNoKind: CheckEDeviceKind answers KX_CG_NO_KIND
    std::int16_t detail_kind;
    std::int16_t detail;
    std::uint32_t size;
};

// K65536 no longer fits 16 bits, so it moves from kind 2 and size 2, as K100 has, to kind 7 and
// size 3. An index suffix changes nothing: D100Z1 answers as D100 does.
const KindCase kKinds[] = {
    {"M8", 1, 1, 2, 1},        {"X10", 1, 1, 6, 1},       {"D100", 2, 2, 3, 2},
    {"W10", 2, 2, 6, 2},       {"U3E0\\G10", 3, 3, 3, 2}, {"ZR65541", 3, 3, 5, 2},
    {"TN1", 4, 4, 3, 2},       {"LTN1", 5, 5, 4, 4},      {"LSTN1", 5, 5, 4, 4},
    {"LCN1", 5, 5, 4, 3},      {"LZ1", 6, 6, 4, 3},       {"K100", 2, 2, 3, 2},
    {"K65536", 7, 7, 3, 3},    {"H10", 2, 2, 6, 2},       {"D100Z1", 2, 2, 3, 2},
    {"J1\\B1Z1", 1, 1, 6, 1},  {"D100.5", kNoKind, 9, 3, 2}, {"W1.F", kNoKind, 9, 6, 2},
};

TEST(CodegenKinds, PerFamily) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.text);
        EDevCode r{};
        ASSERT_EQ(parse_designation(u16(c.text), r), 0u);
        std::int16_t kind = 0;
        EXPECT_EQ(kind_of(r, kind), c.kind == kNoKind ? KX_CG_NO_KIND : 0u);
        EXPECT_EQ(kind, c.kind == kNoKind ? 0 : c.kind);
        DetailKind detail;
        ASSERT_EQ(detail_kind_of(r, detail), 0u);
        EXPECT_EQ(detail.kind, c.detail_kind);
        EXPECT_EQ(detail.detail, c.detail);
        std::uint32_t size = 0;
        // The compact record has no flags, index or bit, so D100.5 gets the size class of D100,
        // which is 2.
        const DevCode compact{r.DeviceCode, r.ExtDeviceCode, r.DeviceNumber, r.ExtNumber};
        ASSERT_EQ(size_class_of(compact, size), 0u);
        EXPECT_EQ(size, c.size);
    }
}

// The access size the plug-in derives from a kind of CheckEDeviceKind.
std::uint32_t plugin_access_size(std::int16_t kind, std::uint8_t code) {
    switch (kind) {
    case 1: return 1;
    case 2: case 3: case 4: return 2;
    // Kind 5 covers two sizes, so the device code decides; 0 means that no size is known for the
    // code.
    case 5: return code == 0x56 ? 3 : (code == 0x52 || code == 0x5A) ? 4 : 0;
    case 6: case 7: return 3;
    case 8: return 4;
    default: return 0;
    }
}

// The check-convert asks with a record that holds only DeviceCode: every device
// of the table answers, with the table's radix and access size.
TEST(CodegenKinds, EveryTableDeviceFromItsCodeAlone) {
    for (const DeviceName& row : kDeviceNameTable) {
        const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
        // Code 0 ends the table.
        if (code == 0) break;
        SCOPED_TRACE(testing::Message() << "code " << std::hex << int{code});
        const EDevCode r = edev(code, 0, 0, 0);
        std::int16_t kind = 0;
        DetailKind detail;
        // Qualifiers stand in the table too, but on their own they name no device, so both
        // functions have to refuse them.
        if (qualifier_by_code(code)) {
            EXPECT_EQ(kind_of(r, kind), KX_CG_BAD_RECORD);
            EXPECT_EQ(detail_kind_of(r, detail), KX_CG_BAD_RECORD);
            continue;
        }
        ASSERT_EQ(kind_of(r, kind), 0u);
        // The kind column of the row holds an access size, so it is compared with the translated
        // value, not with the kind.
        EXPECT_EQ(plugin_access_size(kind, code), row.kind);
        ASSERT_EQ(detail_kind_of(r, detail), 0u);
        EXPECT_EQ(detail.kind, kind);
        EXPECT_GE(detail.detail, 2);
        EXPECT_LE(detail.detail, 6);
        // Detail 6 stands for radix 16, and the other values up to 6 for radix 10.
        EXPECT_EQ(detail.detail == 6 ? 16u : 10u, row.radix);
        std::uint32_t size = 0;
        ASSERT_EQ(size_class_of(DevCode{code, 0, 0, 0}, size), 0u);
        EXPECT_EQ(size, row.kind);
    }
}

TEST(CodegenKinds, RecordsNamingNoDevice) {
    // The outputs start at 5, so finding 0 in them shows that a refusal clears them.
    std::int16_t kind = 5;
    DetailKind detail{5, 5};
    std::uint32_t size = 5;
    EXPECT_EQ(kind_of(edev(0x07, 0, 0, 0), kind), KX_CG_BAD_RECORD);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(detail_kind_of(edev(0x07, 0, 0, 0), detail), KX_CG_BAD_RECORD);
    EXPECT_EQ(detail.kind, 0);
    EXPECT_EQ(detail.detail, 0);
    EXPECT_EQ(size_class_of(DevCode{0xD1, 0, 0, 0}, size), KX_CG_BAD_RECORD);
    EXPECT_EQ(size, 0u);
    // the bit flag on a device that has no bits
    EXPECT_EQ(detail_kind_of(edev(0x01, 0, 0, 0, KX_CG_FLAG_BIT), detail), KX_CG_BAD_RECORD);
}

}  // namespace
}  // namespace kx::codegen
