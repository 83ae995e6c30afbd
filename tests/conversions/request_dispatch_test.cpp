// DeviceConvert and DeviceConvertEX through the operation table, as a host
// calls them: which conversion each kind reaches, which argument words it
// reads, and that other kinds read nothing.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion_fixture.hpp"
#include "support/guarded_memory.hpp"

namespace conversions_test {
namespace {

constexpr EDevCode kD100 = edev({.DeviceCode = 0x20, .DeviceNumber = 100});

// Argument words of which only the first `readable` can be read: the rest
// lie on a page without access, so reading them faults.
class GuardedBlock {
public:
    explicit GuardedBlock(std::size_t readable)
        : words_(reinterpret_cast<std::uintptr_t*>(memory_.end()) - readable) {}

    std::uintptr_t* words() const { return words_; }

private:
    kx::test::GuardedMemory memory_;
    std::uintptr_t* words_;
};

enum class Api { Convert, ConvertEX };

std::uint32_t call(FakeCpu& cpu, Api api, std::uint32_t kind, std::uintptr_t* arguments) {
    DeviceConvertRequest request{kind, arguments};
    const KXCpuOperations& table = cpu.operations().Base;
    return api == Api::Convert ? table.DeviceConvert(cpu.host(), &request)
                               : table.DeviceConvertEX(cpu.host(), &request);
}

TEST(RequestDispatch, KindsOutsideTheTableReadNothing) {
    const std::pair<Api, std::uint32_t> rows[] = {
        {Api::Convert, 2},   {Api::Convert, 4},   {Api::Convert, 9},  {Api::Convert, 12},
        {Api::Convert, 0xFFFFFFFFu},
        {Api::ConvertEX, 1}, {Api::ConvertEX, 3}, {Api::ConvertEX, 11}, {Api::ConvertEX, 2},
    };
    GuardedBlock nothing_readable(0);
    for (const auto& [api, kind] : rows) {
        SCOPED_TRACE((api == Api::Convert ? "DeviceConvert kind " : "DeviceConvertEX kind ") +
                     std::to_string(kind));
        FakeCpu cpu;
        EXPECT_EQ(call(cpu, api, kind, nothing_readable.words()), KXCPU_OK);
        EXPECT_TRUE(fakegen::calls().empty());
    }
}

// Each listed kind reaches its own conversion: told apart by the entry
// points asked and by how a prefix without the prefix flag is applied.
TEST(RequestDispatch, KindsReachTheirConversions) {
    const std::string kDecode = "ChangeTextToEdevcode";
    const std::string kKind = "CheckEDeviceKind";
    const std::string kDetail = "CheckEDeviceKindDetail";
    const std::string kRange = "CheckEDeviceRange";
    const std::string kRead = "ReadEDeviceRange";
    struct Row {
        Api api;
        std::uint32_t kind;
        std::vector<std::string> calls;
        std::uint8_t ext_device_code;
    };
    const Row rows[] = {
        {Api::Convert, KXCPU_KIND_CONVERT, {kDecode, kKind, kRange, kRead}, 0x00},
        {Api::Convert, KXCPU_KIND_DETAIL, {kDecode, kDetail, kRange, kRead}, 0x00},
        {Api::Convert, KXCPU_KIND_NO_RANGE_CHECK, {kDecode, kKind}, 0x00},
        {Api::Convert, KXCPU_KIND_DETAIL_NO_RANGE_CHECK, {kDecode, kDetail}, 0x00},
        {Api::ConvertEX, KXCPU_KIND_CONVERT, {kDecode, kKind, kRange, kRead}, 0xD8},
        {Api::ConvertEX, KXCPU_KIND_NO_RANGE_CHECK, {kDecode, kKind}, 0xD8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.api == Api::Convert ? "DeviceConvert kind " : "DeviceConvertEX kind ") +
                     std::to_string(row.kind));
        FakeCpu cpu;
        const fakegen::Fake gen = cpu.generator();
        gen.on("ChangeTextToEdevcode").edev(kD100);
        gen.on("ReadEDeviceRange").answer(KXCPU_OK).range(1000, 0);
        HostText text(u"5\tD100");
        EDevCode record{};
        std::int32_t count = 5;
        std::uint32_t access_size = 0;
        std::uint32_t address_word = 0;
        GuardedBlock block(6);
        std::uintptr_t* words = block.words();
        words[0] = 0xDEADBEEF;  // never read
        words[1] = reinterpret_cast<std::uintptr_t>(text.get());
        words[2] = reinterpret_cast<std::uintptr_t>(&record);
        words[3] = reinterpret_cast<std::uintptr_t>(&count);
        words[4] = reinterpret_cast<std::uintptr_t>(&access_size);
        words[5] = reinterpret_cast<std::uintptr_t>(&address_word);

        EXPECT_EQ(call(cpu, row.api, row.kind, words), KXCPU_OK);
        EXPECT_EQ(entries_called(), row.calls);
        EXPECT_EQ(gen.last("ChangeTextToEdevcode").text, u"D100");
        EXPECT_EQ(std::uint32_t{record.DeviceNumber}, 100u);  // a copy: the field is unaligned
        EXPECT_EQ(record.ExtDeviceCode, row.ext_device_code);
        EXPECT_EQ(access_size, 2u);
        EXPECT_EQ(address_word, 100u);
        EXPECT_EQ(count, 5);
    }
}

// Word 3 is the point count the conversion cuts, and the result comes back.
TEST(RequestDispatch, PointCountIsWordThree) {
    for (const Api api : {Api::Convert, Api::ConvertEX}) {
        FakeCpu cpu;
        const fakegen::Fake gen = cpu.generator();
        gen.on("ChangeTextToEdevcode").edev(kD100);
        gen.on("ReadEDeviceRange").answer(KXCPU_OK).range(1050, 0);
        HostText text(u"D100");
        EDevCode record{};
        std::int32_t count = 1000;
        std::uint32_t access_size = 0;
        std::uint32_t address_word = 0;
        std::uintptr_t words[6] = {0,
                                   reinterpret_cast<std::uintptr_t>(text.get()),
                                   reinterpret_cast<std::uintptr_t>(&record),
                                   reinterpret_cast<std::uintptr_t>(&count),
                                   reinterpret_cast<std::uintptr_t>(&access_size),
                                   reinterpret_cast<std::uintptr_t>(&address_word)};
        EXPECT_EQ(call(cpu, api, KXCPU_KIND_CONVERT, words), KXCPU_POINTS_CUT);
        EXPECT_EQ(count, 950);
    }
}

// Kind 3 turns the record of word 2 into the text of word 1 and reads no
// further word.
TEST(RequestDispatch, KindThreeReadsWordsOneAndTwo) {
    FakeCpu cpu;
    const fakegen::Fake gen = cpu.generator();
    gen.on("ChangeEdevToTextcode").text(u"D100");
    HostText text(u"old");
    GuardedBlock block(3);
    block.words()[1] = reinterpret_cast<std::uintptr_t>(text.get());
    block.words()[2] = reinterpret_cast<std::uintptr_t>(&kD100);

    EXPECT_EQ(call(cpu, Api::Convert, KXCPU_KIND_TEXT, block.words()), KXCPU_OK);
    EXPECT_EQ(text.view(), u"D100");
    EXPECT_EQ(gen.last("ChangeEdevToTextcode").edev, kD100);

    fakegen::clear_log();
    block.words()[2] = 0;
    EXPECT_EQ(call(cpu, Api::Convert, KXCPU_KIND_TEXT, block.words()), KXCPU_BAD_DEVICE);
    EXPECT_EQ(text.view(), u"D100");
    EXPECT_TRUE(fakegen::calls().empty());
}

// A null request, or a listed kind without an argument block, is refused.
TEST(RequestDispatch, MissingRequestOrArguments) {
    FakeCpu cpu;
    const KXCpuOperations& table = cpu.operations().Base;
    EXPECT_EQ(table.DeviceConvert(cpu.host(), nullptr), KXCPU_BAD_DEVICE);
    EXPECT_EQ(table.DeviceConvertEX(cpu.host(), nullptr), KXCPU_BAD_DEVICE);
    for (const std::uint32_t kind : {KXCPU_KIND_CONVERT, KXCPU_KIND_TEXT, KXCPU_KIND_DETAIL}) {
        EXPECT_EQ(call(cpu, Api::Convert, kind, nullptr), KXCPU_BAD_DEVICE);
    }
    EXPECT_EQ(call(cpu, Api::ConvertEX, KXCPU_KIND_NO_RANGE_CHECK, nullptr), KXCPU_BAD_DEVICE);
    EXPECT_EQ(call(cpu, Api::Convert, 2, nullptr), KXCPU_OK);
    EXPECT_TRUE(fakegen::calls().empty());
}

}  // namespace
}  // namespace conversions_test
