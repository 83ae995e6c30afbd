// The generator object behind a handle: its open state, null pointers, the
// text buffers at their exact sizes, and outputs written whole on every answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "designation_parser.hpp"
#include "designation_writer.hpp"
#include "generator.hpp"
#include "kxcodegen_reference.h"
#include "record_support.hpp"

namespace kx::codegen {
namespace {

using test::device_points_item;
using test::edev;
using test::narrow;

// A text in a heap buffer of exactly the 100 units the plug-in hands over.
std::unique_ptr<char16_t[]> text_buffer(std::u16string_view text) {
    auto buffer = std::make_unique<char16_t[]>(kTextBufferUnits);
    std::fill_n(buffer.get(), kTextBufferUnits, u'\0');
    // The copy has no bounds check, so the text must be shorter than kTextBufferUnits to leave a
    // NUL. "D100" fills four units and leaves the other 96 zero.
    std::copy(text.begin(), text.end(), buffer.get());
    return buffer;
}

// GoogleTest builds a new fixture for each test, so a test may close or reload generator_ without
// affecting the next one. Every test starts with the object open for type 0x41 and without
// parameter items.
class CodegenGenerator : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a generator that
    // did not open.
    void SetUp() override { ASSERT_EQ(generator_.open(0x41, nullptr, 0), 0u); }

    EDevCode parse(std::u16string_view text) {
        EDevCode r{};
        // The temporary buffer lives until the end of this statement, which covers the call.
        // EXPECT rather than ASSERT is needed because the function returns a value.
        EXPECT_EQ(generator_.text_to_edevcode(text_buffer(text).get(), &r), 0u) << narrow(text);
        return r;
    }

    Generator generator_;
};

TEST_F(CodegenGenerator, AnswersNotOpenBeforeOpenAndAfterClose) {
    Generator fresh;
    auto text = text_buffer(u"D100");
    // The ones make the clearing visible: a refused conversion must overwrite the record with
    // zeros, not leave it as it was.
    EDevCode r = edev(1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(fresh.text_to_edevcode(text.get(), &r), KX_CG_NOT_OPEN);
    EXPECT_EQ(r, EDevCode{});

    ASSERT_EQ(generator_.close(), 0u);
    EXPECT_EQ(generator_.close(), 0u); // twice is fine
    const EDevCode d100 = edev(0x20, 0, 100, 0);
    std::int16_t kind = 3, detail = 3;
    // The starting values are the opposite of the expected ones: flag goes from 0 to 1 and size
    // from 1 to 0, so an output left unwritten fails the test.
    std::uint16_t flag = 0;
    std::int64_t bound = 1, extension = 1;
    std::uint32_t size = 1, code = 1;
    EDevCode list[] = {d100};
    std::uintptr_t request[6] = {};
    char16_t reverse[kReverseTextUnits];
    EXPECT_EQ(generator_.text_to_edevcode(text.get(), &r), KX_CG_NOT_OPEN);
    EXPECT_EQ(generator_.edevcode_to_text(&d100, reverse), KX_CG_NOT_OPEN);
    EXPECT_EQ(generator_.monitor_sequence(list, 1), KX_CG_NOT_OPEN);
    EXPECT_EQ(generator_.edevice_kind(&d100, &kind), KX_CG_NOT_OPEN);
    EXPECT_EQ(generator_.edevice_kind_detail(&d100, &kind, &detail), KX_CG_NOT_OPEN);
    EXPECT_EQ(generator_.edevice_range(&d100, &flag), KX_CG_NOT_OPEN);
    // A closed generator reports the flag as 1, the same value a device beyond its range gets, so
    // a caller that ignores the result does not take the device as within range.
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(generator_.read_edevice_range(&d100, &bound, &extension), KX_CG_NOT_OPEN);
    const DevCode d100_compact{0x20, 0, 100, 0};
    EXPECT_EQ(generator_.device_kind(&d100_compact, &size), KX_CG_NOT_OPEN);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(generator_.program_code(request, code), KX_CG_NOT_OPEN);
    EXPECT_EQ(generator_.set_parameter_block(nullptr, 0), 0u); // allowed while closed

    // Closing is not final: the same object opens again and answers as before.
    ASSERT_EQ(generator_.open(0x41, nullptr, 0), 0u);
    EXPECT_EQ(generator_.edevice_kind(&d100, &kind), 0u);
}

// The fixture's generator is open, so these answers come from the pointer checks and not from the
// open state. Where a call takes several pointers, each is null in turn while the others are
// valid.
TEST_F(CodegenGenerator, NullPointers) {
    const EDevCode d100 = edev(0x20, 0, 100, 0);
    auto text = text_buffer(u"D100");
    EDevCode r{};
    DevCode compact{};
    char16_t reverse[kReverseTextUnits];
    std::int16_t kind = 0;
    std::uint16_t flag = 0;
    std::int64_t bound = 0;
    std::uint32_t size = 0, code = 0;
    EXPECT_EQ(generator_.text_to_edevcode(nullptr, &r), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.text_to_edevcode(text.get(), nullptr), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.text_to_devcode(nullptr, &compact), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.text_to_devcode(text.get(), nullptr), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.edevcode_to_text(nullptr, reverse), KX_CG_NULL_ARGUMENT);
    // reverse has no initial value, so this read relies on the refused call having written an
    // empty text even though its record was null.
    EXPECT_EQ(reverse[0], u'\0');
    EXPECT_EQ(generator_.edevcode_to_text(&d100, nullptr), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.monitor_sequence(nullptr, 1), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.device_kind(nullptr, &size), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.device_kind(&compact, nullptr), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.edevice_kind(nullptr, &kind), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.edevice_kind(&d100, nullptr), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.edevice_kind_detail(&d100, &kind, nullptr), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.edevice_kind_detail(&d100, nullptr, &kind), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.edevice_kind_detail(nullptr, &kind, &kind), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.edevice_range(nullptr, &flag), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.edevice_range(&d100, nullptr), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.read_edevice_range(nullptr, &bound, &bound), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.read_edevice_range(&d100, nullptr, &bound), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.read_edevice_range(&d100, &bound, nullptr), KX_CG_NULL_ARGUMENT);
    EXPECT_EQ(generator_.program_code(nullptr, code), KX_CG_NULL_ARGUMENT);

    Generator other;
    // Null items are refused only with a count above zero; SetUp passes null with a count of 0 and
    // succeeds. The failed open must also leave the object closed.
    EXPECT_EQ(other.open(1, nullptr, 2), KX_CG_NULL_ARGUMENT);
    EXPECT_FALSE(other.is_open());
    EXPECT_EQ(other.set_parameter_block(nullptr, 2), KX_CG_NULL_ARGUMENT);
}

TEST_F(CodegenGenerator, RefusesATextBufferWithoutNul) {
    auto buffer = std::make_unique<char16_t[]>(kTextBufferUnits);
    // The buffer becomes D followed by 99 digits with no NUL. The search for the end has to stop
    // at kTextBufferUnits, since the allocation ends there too.
    std::fill_n(buffer.get(), kTextBufferUnits, u'1');
    buffer[0] = u'D';
    EDevCode r = edev(1, 1, 1, 1);
    EXPECT_EQ(generator_.text_to_edevcode(buffer.get(), &r), KX_CG_TEXT_UNTERMINATED);
    EXPECT_EQ(r, EDevCode{});
    DevCode compact{1, 1, 1, 1};
    EXPECT_EQ(generator_.text_to_devcode(buffer.get(), &compact), KX_CG_TEXT_UNTERMINATED);
    EXPECT_EQ(compact.DeviceCode, 0);
    // The braces make a temporary copy of the field, so EXPECT_EQ does not bind a reference to the
    // record's own member.
    EXPECT_EQ(std::uint32_t{compact.DeviceNumber}, 0u);
}

TEST_F(CodegenGenerator, DevcodeIsTheFirstTenBytes) {
    // ZR65541 shows the split of a large file register number: 65541 = 1 * 65536 + 5, so
    // DeviceNumber holds 5, ExtNumber holds 1 and ExtDeviceCode repeats the device code.
    const struct {
        std::u16string_view text;
        EDevCode full;
    } cases[] = {
        {u"U3E0\\G10000", edev(0x23, 0xD0, 10000, 0x3E0)},
        {u"ZR65541", edev(0x28, 0x28, 5, 1)},
        {u"D100.5Z1", edev(0x20, 0, 100, 0, KX_CG_FLAG_BIT | KX_CG_FLAG_INDEX, 1, 5)},
    };
    for (const auto& c : cases) {
        // The full record is confirmed first, because the byte comparison below uses it as its
        // reference.
        EXPECT_EQ(parse(c.text), c.full);
        DevCode compact{};
        ASSERT_EQ(generator_.text_to_devcode(text_buffer(c.text).get(), &compact), 0u);
        // Only the size of the compact record is compared. For D100.5Z1 the flags, index 1 and bit
        // 5 fall outside it, and the size asked for next is 2 as for the plain words.
        EXPECT_EQ(std::memcmp(&compact, &c.full, sizeof compact), 0) << narrow(c.text);
        std::uint32_t size = 0;
        EXPECT_EQ(generator_.device_kind(&compact, &size), 0u);
        EXPECT_EQ(size, 2u);
    }
}

// The text and its NUL, nothing after them: the rest of the 128 units is the
// caller's.
TEST_F(CodegenGenerator, ReverseTextIsWrittenWithItsNulOnly) {
    auto text = std::make_unique<char16_t[]>(kReverseTextUnits);
    const auto untouched = [](char16_t c) { return c == u'#'; };
    std::fill_n(text.get(), kReverseTextUnits, u'#');
    // The record carries ExtNumber 5, yet the text is U\G10: with the prefix flag set, the number
    // is left out of the text.
    const EDevCode prefixed = edev(0x23, KX_EXT_PREFIXED, 10, 5, KX_EDEV_FLAG_PREFIX);
    ASSERT_EQ(generator_.edevcode_to_text(&prefixed, text.get()), 0u);
    EXPECT_EQ(std::u16string_view(text.get()), u"U\\G10");
    // U\G10 takes units 0 to 4 and its NUL unit 5, so the caller's part starts at 6.
    EXPECT_TRUE(std::all_of(text.get() + 6, text.get() + kReverseTextUnits, untouched));

    std::fill_n(text.get(), kReverseTextUnits, u'#');
    // Device 0x23 without a qualifier has no text. The refusal writes one NUL at unit 0, and the
    // check for untouched units therefore starts at 1.
    const EDevCode bad = edev(0x23, 0, 10, 0);
    EXPECT_EQ(generator_.edevcode_to_text(&bad, text.get()), KX_CG_BAD_RECORD);
    EXPECT_EQ(text[0], u'\0');
    EXPECT_TRUE(std::all_of(text.get() + 1, text.get() + kReverseTextUnits, untouched));
}

TEST_F(CodegenGenerator, OpenAndSetParameterBlockEachLoadTheirItems) {
    // With 100 points the device's numbers run from 0 to 99, so D100 is the first one outside and
    // its flag is 1.
    const auto item = device_points_item({{0x20, 100}});
    // The array holds a pointer into item, so item must outlive both calls that load it, the open
    // and the later set_parameter_block.
    const void* items[] = {item.data()};
    const EDevCode d100 = edev(0x20, 0, 100, 0);
    std::uint16_t flag = 0;
    // The fixture has already opened this object; a second open without a close succeeds and loads
    // the new items.
    ASSERT_EQ(generator_.open(0x41, items, 1), 0u);
    EXPECT_EQ(generator_.cpu_type(), 0x41u);
    ASSERT_EQ(generator_.edevice_range(&d100, &flag), 0u);
    EXPECT_EQ(flag, 1u);

    Generator other; // objects share nothing
    ASSERT_EQ(other.open(0x41, nullptr, 0), 0u);
    ASSERT_EQ(other.edevice_range(&d100, &flag), 0u);
    EXPECT_EQ(flag, 0u);

    // An empty block replaces the loaded items instead of adding to them, so D100 is no longer
    // limited.
    ASSERT_EQ(generator_.set_parameter_block(nullptr, 0), 0u);
    ASSERT_EQ(generator_.edevice_range(&d100, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(generator_.set_parameter_block(items, 1), 0u);
    std::int64_t bound = 0, extension = 0;
    EXPECT_EQ(generator_.read_edevice_range(&d100, &bound, &extension), 0u);
    // The bound is the number of points, 100, not the last valid device number, 99.
    EXPECT_EQ(bound, 100);
}

TEST_F(CodegenGenerator, ProgramCodeOfTheNopRequestOnly) {
    // The third byte keeps the length 3 case within the array. That case must fail although its
    // first two bytes match, so the length has to be exactly 2.
    const unsigned char nop[] = {0x02, 0x02, 0x02};
    const unsigned char other[] = {0x02, 0x03};
    const struct {
        const unsigned char* input;
        std::uintptr_t length;
        std::uint32_t result;
    } cases[] = {
        {nop, 2, 0},
        {nop, 1, KX_CG_UNKNOWN_PROGRAM},
        {nop, 3, KX_CG_UNKNOWN_PROGRAM},
        {other, 2, KX_CG_UNKNOWN_PROGRAM},
        {nullptr, 2, KX_CG_UNKNOWN_PROGRAM},
    };
    for (const auto& c : cases) {
        const auto input = reinterpret_cast<std::uintptr_t>(c.input);
        // Word 1 carries the length and word 2 the input address. A null address inside the
        // request answers unknown program, unlike a null request, which is a null argument.
        std::uintptr_t request[6] = {0, c.length, input, 0, 0, 0};
        // Starting from 1 shows that a refusal clears the code to 0.
        std::uint32_t code = 1;
        EXPECT_EQ(generator_.program_code(request, code), c.result);
        EXPECT_EQ(code, c.result == 0 ? KX_CG_NOP_CODE : 0u);
        EXPECT_EQ(request[0], 0u);
    }
}

}  // namespace
}  // namespace kx::codegen
