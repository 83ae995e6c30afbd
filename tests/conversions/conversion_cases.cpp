/*
 * Runs table rows through the conversion operations: a row is run once for each conversion whose
 * bit it carries, every time on a new CPU object. A run scripts the fake generator from the row,
 * calls the operation through its slot, then compares the result, the outputs and the record bytes
 * with the row. Outputs and record start as fixed patterns, so a write that should not have
 * happened shows up too. The operation table also serves tests that loop over the conversions or
 * look one up themselves.
 */
#include "conversion_cases.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "conversion_fixture.hpp"
#include "kxcodegen.h"

namespace conversions_test {

const Operation kOperations[6] = {
    {ExtendedConversion::Kind, kKind, "EDeviceConvert", &KXSeriesOperations::EDeviceConvert, 10},
    {ExtendedConversion::KindEX, kKindEX, "EDeviceConvertEX", &KXSeriesOperations::EDeviceConvertEX,
     10},
    {ExtendedConversion::Detail, kDetail, "EDeviceDetailConvert",
     &KXSeriesOperations::EDeviceDetailConvert, 16},
    {ExtendedConversion::KindNoRangeCheck, kKindNoRange, "EDeviceConvertNoRangeCheck",
     &KXSeriesOperations::EDeviceConvertNoRangeCheck, 10},
    {ExtendedConversion::KindNoRangeCheckEX, kKindNoRangeEX, "EDeviceConvertNoRangeCheckEX",
     &KXSeriesOperations::EDeviceConvertNoRangeCheckEX, 10},
    {ExtendedConversion::DetailNoRangeCheck, kDetailNoRange, "EDeviceDetailConvertNoRangeCheck",
     &KXSeriesOperations::EDeviceDetailConvertNoRangeCheck, 16},
};

const Operation& operation_of(ExtendedConversion conversion) {
    for (const Operation& op : kOperations) {
        if (op.conversion == conversion) return op;
    }
    // Reached when the conversion has no entry in kOperations.
    throw std::invalid_argument("no such conversion");
}

namespace {

constexpr std::uint8_t kPattern = 0xCC;
// An output that is nullopt in the row must still hold this value after the call.
constexpr std::uint32_t kUnwritten = 0xA5A5A5A5u;

void script(const fakegen::Fake& gen, const Case& c) {
    gen.on("ChangeTextToEdevcode").edev(c.decoded).answer(c.decode_result);
    gen.on("CheckEDeviceKind").kind(c.kind).answer(c.kind_result);
    gen.on("CheckEDeviceKindDetail").kind(c.kind).answer(c.kind_result);
    gen.on("CheckEDeviceRange").flag(c.range_flag).answer(c.range_result);
    gen.on("ReadEDeviceRange")
        .range(c.read_range.bound, c.read_range.extension)
        .answer(c.read_range.result);
}

void run_one(const Case& c, const Operation& op) {
    SCOPED_TRACE(std::string(op.name) + ": " + c.name);
    FakeCpu cpu(c.generator_open);
    cpu.object().FileRegisterPointLimit = c.point_limit;
    const fakegen::Fake gen = cpu.generator();
    // Must follow the construction of cpu, which resets the fake's scripts.
    script(gen, c);

    HostText text(c.text);
    std::array<std::uint8_t, sizeof(EDevCode)> buffer;
    buffer.fill(kPattern);
    std::int32_t count = c.count;
    std::uint32_t access_size = kUnwritten;
    std::uint32_t address_word = kUnwritten;
    const std::uint32_t result =
        (cpu.operations().*op.slot)(cpu.host(), text.get(), c.null_record ? nullptr : buffer.data(),
                                    &count, &access_size, &address_word);

    EXPECT_EQ(result, c.result) << std::hex << "0x" << result;
    EXPECT_EQ(access_size, c.access_size.value_or(kUnwritten));
    EXPECT_EQ(address_word, c.address_word.value_or(kUnwritten)) << std::hex << "0x" << address_word;
    EXPECT_EQ(count, c.count_after.value_or(c.count));
    std::array<std::uint8_t, sizeof(EDevCode)> expected;
    expected.fill(kPattern);
    // Bytes past record_bytes must keep the pattern: after a kind conversion, which writes 10
    // bytes, everything from byte 10 on is still 0xCC.
    if (c.record && !c.null_record) std::memcpy(expected.data(), &*c.record, op.record_bytes);
    EXPECT_EQ(buffer, expected);

    const std::size_t decodes = gen.count("ChangeTextToEdevcode");
    // An empty sent skips the check altogether, while kNotSent demands that no decode call was
    // made.
    if (c.sent == kNotSent) {
        EXPECT_EQ(decodes, 0u);
    } else if (!c.sent.empty()) {
        ASSERT_EQ(decodes, 1u);
        EXPECT_EQ(gen.last("ChangeTextToEdevcode").text, c.sent);
    }
}

}  // namespace

void run_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
        for (const Operation& op : kOperations) {
            if ((c.conversions & op.bit) != 0) run_one(c, op);
        }
    }
}

}  // namespace conversions_test
