// libkxcodegen.so through its C entry points, as the plug-in calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

// Linked with the library, the test calls its entry points by their names.
#define KX_GEN_DECLARE_ENTRY_POINTS
#include "kxcodegen.h"
#include "kxcodegen_reference.h"
#include "kxplatform.h"
#include "record_support.hpp"

namespace {

using kx::codegen::test::device_points_item;
using kx::codegen::test::edev;

// A generator object, opened for a CPU type with the given items.
class CodegenLibrary : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use g_ without checking
    // it. Opening without items leaves the ranges at their defaults.
    void SetUp() override {
        g_ = ObjectNew();
        ASSERT_NE(g_, 0u);
        ASSERT_EQ(Open(g_, 0x41, nullptr, 0), 0u);
    }
    // Closing a closed object also answers 0, and the handle stays usable until ObjectDelete.
    void TearDown() override {
        EXPECT_EQ(Close(g_), 0u);
        EXPECT_EQ(Close(g_), 0u);
        ObjectDelete(g_);
    }

    // The plug-in's 100-unit text buffer.
    EDevCode convert(std::u16string_view text) {
        // Zero-filled, so the copied text ends in a NUL as long as it is shorter than
        // KX_GEN_TEXT_UNITS; the copy itself does not check the length.
        char16_t buffer[KX_GEN_TEXT_UNITS] = {};
        std::copy(text.begin(), text.end(), buffer);
        EDevCode r{};
        // ASSERT_EQ needs a function returning void, so a failure is only recorded here and the
        // caller still gets the record.
        EXPECT_EQ(ChangeTextToEdevcode(g_, buffer, KX_GEN_OPTION_EDEVCODE, &r), 0u);
        return r;
    }
    // The check-convert asks with a record holding only DeviceCode.
    std::int16_t detail_of(std::uint8_t code) {
        // Without qualifier and number the answer rests on the device code alone: 0x23 gives 3 and
        // 0x30 gives 6.
        const EDevCode r = edev(code, 0, 0, 0);
        std::int16_t kind = 0, detail = 0;
        EXPECT_EQ(CheckEDeviceKindDetail(g_, &r, &kind, &detail), 0u);
        return detail;
    }

    // Owned by the fixture from SetUp to TearDown; 0 stands for no object.
    kx_gen g_ = 0;
};

TEST_F(CodegenLibrary, ModuleNetworkAndFileRegisterDesignations) {
    const EDevCode module = convert(u"U3E0\\G10");
    EXPECT_EQ(module, edev(0x23, 0xD0, 10, 0x3E0));
    EXPECT_EQ(detail_of(module.DeviceCode), 3); // radix 10

    const EDevCode network = convert(u"J1\\W10");
    EXPECT_EQ(network, edev(0x30, 0xD1, 0x10, 1));
    EXPECT_EQ(detail_of(network.DeviceCode), 6); // radix 16

    // what the plug-in hands over for ER2\R5
    EXPECT_EQ(convert(u"ZR65541"), edev(0x28, 0x28, 5, 1));
}

TEST_F(CodegenLibrary, KindsAndRanges) {
    const EDevCode m8 = convert(u"M8");
    std::int16_t kind = 0;
    ASSERT_EQ(CheckEDeviceKind(g_, &m8, &kind), 0u);
    EXPECT_EQ(kind, 1);

    const EDevCode d100 = convert(u"D100");
    // Starts at 1, so the 0 expected below has to be written by the call.
    std::uint16_t flag = 1;
    ASSERT_EQ(CheckEDeviceRange(g_, &d100, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    std::int64_t bound = 0, extension = -1;
    ASSERT_EQ(ReadEDeviceRange(g_, &d100, &bound, &extension), 0u);
    EXPECT_GE(bound + extension, 100 + 10); // 10 points from D100 fit

    const EDevCode g = convert(u"U3E0\\G10");
    EXPECT_EQ(ReadEDeviceRange(g_, &g, &bound, &extension), KX_GEN_NO_RANGE);

    const auto item = device_points_item({{0x20, 105}});
    const void* items[] = {item.data()};
    // Changes the ranges of an object that is already open; D then ends at D104, and the bound
    // read back is the first number outside.
    ASSERT_EQ(SetParameterBlock(g_, items, 1), 0u);
    ASSERT_EQ(ReadEDeviceRange(g_, &d100, &bound, &extension), 0u);
    EXPECT_EQ(bound, 105);

    DevCode compact{0x20, 0, 100, 0};
    std::uint32_t size = 0;
    ASSERT_EQ(CheckDeviceKind(g_, &compact, &size), 0u);
    EXPECT_EQ(size, 2u);
}

TEST_F(CodegenLibrary, ReverseConversionAndMonitorSequence) {
    // The lower-case input comes back in upper case, because the reverse text is built from the
    // record, which keeps no trace of the original spelling.
    const EDevCode r = convert(u"j1\\x1f");
    char16_t text[KX_GEN_REVERSE_TEXT_UNITS] = {};
    ASSERT_EQ(ChangeEdevToTextcode(g_, &r, KX_GEN_OPTION_DEVCODE, text), 0u);
    EXPECT_EQ(std::u16string_view(text), u"J1\\X1F");

    EDevCode list[] = {r};
    // Works on the list in place: X1F, number 31, becomes 0x10, the multiple of 16 at or below it,
    // while the network fields stay as they were.
    ASSERT_EQ(ChangeEDevListToMonitorSequence(g_, 0, list, 1, 0, 0), 0u);
    EXPECT_EQ(list[0], edev(0x10, 0xD1, 0x10, 1));
}

TEST_F(CodegenLibrary, NopCodeInTaskMemory) {
    const unsigned char program[] = {0x02, 0x02};
    // Slot 1 holds the program's length in bytes and slot 2 its address; slot 0 receives the
    // address of the generated code.
    std::uintptr_t request[6] = {0, 2, reinterpret_cast<std::uintptr_t>(program), 0, 0, 0};
    std::uint32_t value = 0;
    ASSERT_EQ(ChangePToMcode(g_, request, &value), 0u);
    ASSERT_NE(request[0], 0u);
    unsigned char code[4];
    std::memcpy(code, reinterpret_cast<const void*>(request[0]), sizeof code);
    // Puts the lowest byte first whatever the byte order of the host. The top byte is made
    // unsigned before the shift, since shifting it as an int could run into the sign bit.
    const std::uint32_t word = code[0] | code[1] << 8 | code[2] << 16 | unsigned{code[3]} << 24;
    EXPECT_EQ(word, KX_CG_NOP_CODE);
    EXPECT_EQ(value, 4u);
    // The generated code belongs to the caller, who releases it with kx_task_free.
    kx_task_free(reinterpret_cast<void*>(request[0]));

    // Differs from the accepted program only in its second byte. The refusal leaves slot 0 at 0,
    // so there is nothing to free.
    const unsigned char other[] = {0x02, 0x01};
    std::uintptr_t refused[6] = {0, 2, reinterpret_cast<std::uintptr_t>(other), 0, 0, 0};
    EXPECT_EQ(ChangePToMcode(g_, refused, &value), KX_CG_UNKNOWN_PROGRAM);
    EXPECT_EQ(refused[0], 0u);
}

TEST(CodegenHandle, NullHandleEverywhere) {
    // Returns nothing that could be checked; the test only needs the call to come back.
    ObjectDelete(0);
    // The calls below get real objects for nearly all their pointers, so that the null handle is
    // what they refuse.
    char16_t text[KX_GEN_REVERSE_TEXT_UNITS] = {u'D', u'1'};
    EDevCode r{};
    DevCode compact{};
    std::uintptr_t request[6] = {};
    std::uint32_t value = 0;
    std::int16_t kind = 0;
    std::uint16_t flag = 0;
    std::int64_t bound = 0;
    EXPECT_EQ(Open(0, 1, nullptr, 0), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(Close(0), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(SetParameterBlock(0, nullptr, 0), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(ChangePToMcode(0, request, &value), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(ChangeTextToDevcode(0, text, 7, &compact), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(ChangeTextToEdevcode(0, text, 0x47, &r), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(ChangeEdevToTextcode(0, &r, 7, text), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(ChangeEDevListToMonitorSequence(0, 0, &r, 1, 0, 0), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(CheckDeviceKind(0, &compact, &value), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(CheckEDeviceKind(0, &r, &kind), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(CheckEDeviceKindDetail(0, &r, &kind, &kind), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(CheckEDeviceRange(0, &r, &flag), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(ReadEDeviceRange(0, &r, &bound, &bound), KX_CG_NULL_ARGUMENT);
}

// Two objects with different ranges, each used from its own thread.
TEST(CodegenHandle, ObjectsOnTwoThreadsKeepTheirOwnState) {
    // Runs on its own thread and reports through ok instead of through assertions; the main thread
    // reads the result only after join, when the write is complete.
    auto run = [](std::uint32_t d_points, bool& ok) {
        const kx_gen g = ObjectNew();
        const auto item = device_points_item({{0x20, d_points}});
        const void* items[] = {item.data()};
        // The order matters: Open is reached only with a handle that is not 0, and the loop below
        // runs only if both steps worked.
        ok = g != 0 && Open(g, 0x41, items, 1) == 0;
        const char16_t text[KX_GEN_TEXT_UNITS] = {u'D', u'5', u'0'};
        for (int n = 0; ok && n < 2000; ++n) {
            EDevCode r{};
            // Starts at 2, which is neither answer, so a call that left the flag alone would fail.
            std::uint16_t flag = 2;
            // With 50 points D ends at D49 and D50 is outside; with 51 it is the last one inside.
            // The two threads thus expect opposite flags for the same text, and a range table
            // shared between objects would fail one of them.
            ok = ChangeTextToEdevcode(g, text, 0x47, &r) == 0 &&
                 CheckEDeviceRange(g, &r, &flag) == 0 && flag == (d_points <= 50 ? 1 : 0);
        }
        // Also reached when no object was created, since ObjectDelete accepts 0.
        ObjectDelete(g);
    };
    bool small_ok = false, large_ok = false;
    // std::thread copies its arguments, so std::ref is needed for the lambda to write to the
    // caller's variable.
    std::thread small(run, 50u, std::ref(small_ok));
    std::thread large(run, 51u, std::ref(large_ok));
    small.join();
    large.join();
    EXPECT_TRUE(small_ok);
    EXPECT_TRUE(large_ok);
}

}  // namespace
