// The work device table: written with WorkDeviceTableMake, read with
// WorkDeviceTableRead and turned into work device records; nothing outside
// its 257 words is read or written.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "support/host_cpu.hpp"
#include "support/series_cpu_test.hpp"

namespace {

// Exercises the work device table through its three exports and compares the results with a local
// model. The fixture loads recognizable words into the object's table before each of its tests,
// and table_ keeps the same words as the source of expected values. Changing table_ has no effect
// on the object until WorkDeviceTableMake is called again. Outputs are usually prefilled with an
// 0xA5 pattern, so a word that was never written can be told from one that was written as zero.
constexpr std::size_t kWords = 257;
constexpr std::uint32_t kUnwritten = 0xA5A5A5A5u;

class WorkDeviceTable : public kx::test::SeriesCpuTest {
protected:
    void SetUp() override {
        SeriesCpuTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the table would still be written through an object that may not exist.
        if (HasFatalFailure()) return;
        // Word n holds 1000 + n.
        std::iota(table_.begin(), table_.end(), 1000u);
        WorkDeviceTableMake(cpu(), table_.data(), sizeof table_);
    }

    std::vector<std::uint32_t> read_all() const {
        std::vector<std::uint32_t> words(kWords, kUnwritten);
        EXPECT_EQ(WorkDeviceTableRead(cpu(), 0, kWords, words.data()), KXCPU_OK);
        return words;
    }

    std::array<std::uint32_t, kWords> table_{};
};

// Does not use the fixture, whose set-up would already have overwritten the initial contents.
TEST(WorkDeviceTableNew, StartsZeroed) {
    fakegen::use_registry();
    const kx::test::CpuPtr cpu(CommunicationCPUVA());
    std::vector<std::uint32_t> words(kWords, kUnwritten);
    EXPECT_EQ(WorkDeviceTableRead(cpu.get(), 0, kWords, words.data()), KXCPU_OK);
    EXPECT_EQ(words, std::vector<std::uint32_t>(kWords, 0));
}

// A size up to the table's 1028 bytes replaces that many bytes and keeps the
// rest; a larger size copies the 1028.
TEST_F(WorkDeviceTable, MakeCopiesOverTheStart) {
    struct Case {
        const char* name;
        std::uint32_t size;
    } const cases[] = {{"nothing", 0}, {"five bytes", 5}, {"two words", 8}, {"the whole table", 1028},
                       {"more than the table", 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the front of the table, so the numbered words are put back first.
        WorkDeviceTableMake(cpu(), table_.data(), sizeof table_);
        const std::vector<std::uint8_t> source(c.size, 0x5C);  // exactly size bytes
        WorkDeviceTableMake(cpu(), source.data(), c.size);

        std::array<std::uint32_t, kWords> expected = table_;
        // Works on bytes in memory order, as the export must. With size 5, word 0 becomes
        // 0x5C5C5C5C and only the first byte of word 1 changes; with size 4000 the fill stops at
        // 1028 bytes.
        std::memset(expected.data(), 0x5C, std::min<std::size_t>(c.size, sizeof expected));
        const std::vector<std::uint32_t> words = read_all();
        EXPECT_TRUE(std::equal(words.begin(), words.end(), expected.begin()));
    }
    WorkDeviceTableMake(cpu(), nullptr, 16);  // no source: nothing changes
    const std::vector<std::uint32_t> words = read_all();
    // The last case filled the whole table with 0x5C, so this value shows that the null source
    // left word 0 alone.
    EXPECT_EQ(words[0], 0x5C5C5C5Cu);
}

// Reads copy the words that lie inside the table to the start of the
// destination and leave the rest of it alone; always 0.
TEST_F(WorkDeviceTable, ReadCopiesTheWordsInsideTheTable) {
    struct Case {
        const char* name;
        std::uint32_t index;
        std::uint32_t count;
        // For an index below 257 this is the smaller of count and 257 - index, so 250 with 20
        // gives 7. From 257 on it is 0. A 32-bit sum cannot decide this: 1 + 0xFFFFFFFF wraps to
        // 0, yet 256 words are due.
        std::size_t copied;  // words from index
    } const cases[] = {
        {"words 1 and 2", 1, 2, 2},
        {"the whole table", 0, 257, 257},
        {"the last word", 256, 1, 1},
        {"no word", 10, 0, 0},
        {"running past the end", 250, 20, 7},
        {"starting at the end", 257, 1, 0},
        {"a count that wraps index + count", 1, 0xFFFFFFFFu, 256},
        {"an index that wraps index + count", 0xFFFFFFFFu, 2, 0},
        {"a far index", 0x80000000u, 0x80000000u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Even the huge counts fit here, because at most 257 words may be copied; the four extra
        // words reveal a write past them.
        std::vector<std::uint32_t> destination(kWords + 4, kUnwritten);
        EXPECT_EQ(WorkDeviceTableRead(cpu(), c.index, c.count, destination.data()), KXCPU_OK);
        for (std::size_t i = 0; i < destination.size(); ++i) {
            // table_ is indexed only for copied words, so the far indexes in the cases never reach
            // outside it.
            const std::uint32_t expected = i < c.copied ? table_[c.index + i] : kUnwritten;
            ASSERT_EQ(destination[i], expected) << "destination word " << i;
        }
    }
    EXPECT_EQ(WorkDeviceTableRead(cpu(), 0, 4, nullptr), KXCPU_OK);
}

TEST_F(WorkDeviceTable, ConvertBuildsTheWorkDeviceRecord) {
    // Entry n takes its base number from word 2n - 1 and its value from word 2n. Entry 1 thus uses
    // words 1 and 2, and entry 128 uses words 255 and 256, the last in the table.
    table_[1] = 100;
    table_[2] = 8;
    table_[255] = 0xFFFFFFF0u;
    table_[256] = 0x12345678u;
    WorkDeviceTableMake(cpu(), table_.data(), sizeof table_);
    struct Case {
        const char* name;
        std::uint32_t entry;
        std::uint32_t offset;
        // The base number plus the offset, modulo 2^32: 0xFFFFFFF0 + 0x20 gives 0x10, and 100 +
        // 0xFFFFFFFF gives 99.
        std::uint32_t number;
        std::uint32_t value;
    } const cases[] = {
        {"entry 1", 1, 5, 105, 8},
        {"entry 2", 2, 0, 1003, 1004},
        {"entry 128, offset wrapping modulo 2^32", 128, 0x20, 0x10, 0x12345678u},
        {"an offset of 2^32 - 1", 1, 0xFFFFFFFFu, 99, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevCode record;
        // Nonzero filler, so the zero fields expected below must have been written.
        std::memset(&record, 0xA5, sizeof record);
        std::uint32_t value = kUnwritten;
        WorkDeviceConvert(cpu(), c.entry, c.offset, &record, &value);
        EXPECT_EQ(std::uint8_t{record.DeviceCode}, 0x3F);
        EXPECT_EQ(std::uint8_t{record.ExtDeviceCode}, 0);
        EXPECT_EQ(std::uint32_t{record.DeviceNumber}, c.number);
        EXPECT_EQ(std::uint32_t{record.ExtNumber}, 0u);
        EXPECT_EQ(value, c.value);
    }
}

// An entry outside 1 to 128 writes nothing; a null output is skipped.
TEST_F(WorkDeviceTable, ConvertOutsideTheEntriesWritesNothing) {
    // 0 and 129 lie just outside the range. The large values catch a check made after doubling:
    // 0x80000001 doubled wraps to 2, which would pass for entry 1.
    for (std::uint32_t entry : {0u, 129u, 0x80000000u, 0x80000001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(entry);
        // Held as raw bytes so that a write to any part of the record shows, not just to the
        // fields the other test reads.
        std::array<std::uint8_t, sizeof(DevCode)> record;
        record.fill(0xA5);
        std::uint32_t value = kUnwritten;
        WorkDeviceConvert(cpu(), entry, 0, reinterpret_cast<DevCode*>(record.data()), &value);
        EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0xA5; }));
        EXPECT_EQ(value, kUnwritten);
    }

    std::uint32_t value = 0;
    // Entry 3 uses words 5 and 6, so the number is 1005 + 1 and the value is 1006: both outputs
    // are expected to be 1006.
    WorkDeviceConvert(cpu(), 3, 1, nullptr, &value);
    EXPECT_EQ(value, 1006u);
    DevCode record{};
    WorkDeviceConvert(cpu(), 3, 1, &record, nullptr);
    EXPECT_EQ(std::uint32_t{record.DeviceNumber}, 1006u);
}

}  // namespace
