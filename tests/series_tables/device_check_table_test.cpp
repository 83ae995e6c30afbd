// The device items of a host's parameter block, seen three ways: the list of
// operation 21, the table DeviceCheckTableMake2 builds (and the items Open
// receives), and the items ParameterBlockSet hands to SetParameterBlock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_generator.hpp"
#include "host_block.hpp"
#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "series_cpu.hpp"
#include "support/cpu_types.hpp"
#include "support/series_cpu_test.hpp"

namespace {

using kxtest::append_header;
using kxtest::append_item;
using kxtest::HostBlock;
using kxtest::Words;

// The identifiers that count as device items; items with other identifiers are stepped over by
// their length.
constexpr std::uint16_t kDeviceIdentifiers[] = {0x0307, 0x3300, 0x3400, 0x3401, 0x3402,
                                                0x3403, 0x3405, 0x340B, 0x340D, 0x3900,
                                                0x5A00, 0x5A01, 0x5A02, 0x5A05, 0x5A0B};
// The gaps between them and their neighbours.
constexpr std::uint16_t kOtherIdentifiers[] = {
    0x3404, 0x3406, 0x3407, 0x3408, 0x3409, 0x340A, 0x340C, 0x5A03, 0x5A04, 0x5A06, 0x5A07,
    0x5A08, 0x5A09, 0x5A0A, 0x0000, 0x0306, 0x0308, 0x32FF, 0x3301, 0x33FF, 0x340E, 0x38FF,
    0x3901, 0x59FF, 0x5A0C, 0x0734, 0xFFFF};

// Items of one case and the word offsets of those that must be selected.
struct WalkCase {
    std::string name;
    Words items;
    // Positions in 16-bit words from the first item. A length also counts words and includes the
    // item's three-word header, so an item of length 5 at 0 puts the next one at 5.
    std::vector<std::size_t> selected;

    WalkCase& pick(std::uint16_t identifier, std::uint32_t length = 4) {
        // Recorded before appending, when the size is still the position where the new item will
        // begin.
        selected.push_back(items.size());
        append_item(items, identifier, length);
        return *this;
    }
    // Also used for device identifiers that the walk must not reach, so skip means not expected,
    // not unknown.
    WalkCase& skip(std::uint16_t identifier, std::uint32_t length = 4) {
        append_item(items, identifier, length);
        return *this;
    }
    // A header whose length says more (or other) than what follows.
    WalkCase& header(std::uint32_t length, std::uint16_t identifier) {
        append_header(items, length, identifier);
        return *this;
    }
    WalkCase& raw(std::initializer_list<std::uint16_t> words) {
        items.insert(items.end(), words);
        return *this;
    }
};

std::vector<WalkCase> walk_cases() {
    std::vector<WalkCase> cases;
    // The reference points into the vector and holds until the next add, which may move the cases,
    // so each case is finished before another is begun.
    auto add = [&](const char* name) -> WalkCase& { return cases.emplace_back(WalkCase{name, {}, {}}); };

    WalkCase& all = add("the fifteen device identifiers");
    for (std::uint16_t id : kDeviceIdentifiers) all.pick(id);
    WalkCase& none = add("the gaps and neighbours are not selected");
    for (std::uint16_t id : kOtherIdentifiers) none.skip(id);
    add("only the 0x3400 item of 0x3404 and 0x3400").skip(0x3404).pick(0x3400);
    add("block order, not identifier order").pick(0x5A00).pick(0x0307);
    // The lengths 3, 40, 9, 3 and 5 place the three selected items at words 0, 43 and 55.
    add("items of any length").pick(0x3300, 3).skip(0x1234, 40).pick(0x3900, 9).skip(0x3404, 3).pick(0x5A0B, 5);
    // With length 0 the position would never move on, so the walk has to stop there. 0x3402 is a
    // device identifier and stays out just because the walk has ended.
    add("length 0 ends the walk").pick(0x3400).header(0, 0x3401).raw({0, 0}).skip(0x3402);
    add("length 0xFFFFFFFF ends the walk").pick(0x3400).header(0xFFFFFFFF, 0x3401).skip(0x3402);
    // The items take 4 + 7 = 11 words, exactly the word count: an item may end at the end of the
    // block, but not beyond it.
    add("the last item reaches the word count").skip(0x0001).pick(0x5A05, 7);
    // An item that claims words past the block is not handed on.
    add("the last item passes the word count").pick(0x3400).header(10, 0x3401).raw({1, 2});
    // Position 4 plus 0xFFFFFFFE is 2 in 32 bits, which lies below the word count of 8. A test on
    // the wrapped sum would accept the item and step back into the first one.
    add("a length that would wrap the word position").pick(0x3400).header(0xFFFFFFFE, 0x3401).raw({1});
    add("a header cut by the word count: length only").pick(0x3401).raw({3, 0});
    // One word is half a length, so the walk must see that the header is incomplete before it
    // reads the length.
    add("a header cut by the word count: one word").pick(0x3401).raw({3});
    add("no items");
    WalkCase& repeated = add("more than 15 matches are all kept");
    // Twenty picks, more than there are device identifiers, with lengths running from 3 to 6. Two
    // identifiers repeat, so a match must be kept each time and not once per identifier.
    for (int i = 0; i < 20; ++i) repeated.pick(i % 2 ? 0x3400 : 0x5A0B, 3 + i % 4).skip(0x3404);
    return cases;
}

class DeviceCheckTable : public kx::test::SeriesCpuTest {
protected:
    // Stands for the main generator library and records the calls made to it; the tests read them
    // with count and last.
    fakegen::Fake main_ = fakegen::fake(fakegen::Library::Main);
};

// Operation 21 as a host calls it: the list points into the host's block and
// is freed with kx_task_free.
TEST_F(DeviceCheckTable, DeviceItemExtractListsItemsInsideTheBlock) {
    for (const WalkCase& c : walk_cases()) {
        SCOPED_TRACE(c.name);
        const HostBlock block = HostBlock::items(c.items);
        std::uint32_t count = 0xDEAD;
        // Neither start value is a possible answer, so both outputs must be written, also when
        // nothing is selected.
        const void** raw = reinterpret_cast<const void**>(std::uintptr_t{1});
        EXPECT_EQ(ops().DeviceItemExtract(cpu(), block.words(), block.data(), &count, &raw), KXCPU_OK);
        // Takes ownership before the ASSERT below, which leaves the function on failure and would
        // leak a raw list.
        const kx::TaskPtr<const void*[]> list(raw);
        ASSERT_EQ(count, c.selected.size());
        EXPECT_EQ(list == nullptr, c.selected.empty());
        for (std::size_t i = 0; i < c.selected.size(); ++i)
            EXPECT_EQ(list[i], block.word(c.selected[i])) << "item " << i;
    }
}

TEST_F(DeviceCheckTable, DeviceItemExtractWithNothingToWalk) {
    const Words items = [] { Words w; append_item(w, 0x3400); return w; }();
    const HostBlock block = HostBlock::items(items);
    struct Case {
        const char* name;
        std::uint32_t word_count;
        const void* items;
    } const cases[] = {{"word count 0", 0, block.data()}, {"null items", 4, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t count = 7;
        const void* sentinel = nullptr;
        // Points at something at first, so the null found afterwards must have been stored by the
        // call.
        const void** list = &sentinel;
        EXPECT_EQ(ops().DeviceItemExtract(cpu(), c.word_count, c.items, &count, &list), KXCPU_OK);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(list, nullptr);
    }
    // Outputs that are absent receive nothing.
    std::uint32_t count = 7;
    const void** list = nullptr;
    EXPECT_EQ(ops().DeviceItemExtract(cpu(), block.words(), block.data(), nullptr, &list), KXCPU_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(ops().DeviceItemExtract(cpu(), block.words(), block.data(), &count, nullptr), KXCPU_OK);
    // The block does hold a device item, yet the count is 0: without a place for the list no items
    // are reported.
    EXPECT_EQ(count, 0u);
}

TEST_F(DeviceCheckTable, DeviceCheckTableMake2CopiesTheItemsAndOpensWithThem) {
    for (const WalkCase& c : walk_cases()) {
        SCOPED_TRACE(c.name);
        // The log runs on across cases, so it is cleared before each call for the count of one
        // Open to mean this call.
        fakegen::clear_log();
        const HostBlock block = HostBlock::counted(c.items);
        DeviceCheckTableMake2(cpu(), block.data(), kx::test::kMainCpuType);

        const std::vector<std::uint8_t> expected = kxtest::table_of(c.items, c.selected);
        EXPECT_EQ(DevicePointTableSizeGet(cpu()), expected.size());
        EXPECT_EQ(kxtest::delivered_table(cpu()), expected);
        EXPECT_EQ(kxtest::table_at_address(cpu()), expected);

        ASSERT_EQ(main_.count("Open"), 1u);
        const fakegen::Call open = main_.last("Open");
        EXPECT_EQ(open.cpu_type, kx::test::kMainCpuType);
        EXPECT_EQ(open.count, c.selected.size());
        EXPECT_EQ(open.items, kxtest::items_at(c.items, c.selected));
        ASSERT_EQ(open.item_addresses.size(), c.selected.size());
        // The fake is handed addresses in the host's block, not in the table that was built, so
        // the block must stay alive during the call.
        for (std::size_t i = 0; i < c.selected.size(); ++i)
            EXPECT_EQ(open.item_addresses[i], block.word(c.selected[i], true)) << "in the host's block";
    }
}

TEST_F(DeviceCheckTable, DeviceCheckTableMake2WithoutBlockOpensWithNoItems) {
    DeviceCheckTableMake2(cpu(), nullptr, 0x1041);
    EXPECT_EQ(DevicePointTableSizeGet(cpu()), 4u);
    // A table without items is not empty: it holds four 0xFF bytes.
    EXPECT_EQ(kxtest::delivered_table(cpu()), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    const fakegen::Call open = main_.last("Open");
    EXPECT_EQ(open.cpu_type, 0x1041u);
    EXPECT_EQ(open.count, 0u);
    // Even for a count of 0 the library must be given a pointer that is not null.
    EXPECT_FALSE(open.null_pointer);
}

TEST_F(DeviceCheckTable, ParameterBlockSetCopiesTheBlockAndSetsItsItems) {
    for (const WalkCase& c : walk_cases()) {
        SCOPED_TRACE(c.name);
        fakegen::clear_log();
        const HostBlock block = HostBlock::items(c.items);
        // The size is in bytes here, whereas DeviceItemExtract takes a count of 16-bit words.
        ops().ParameterBlockSet(cpu(), block.data(), static_cast<std::uint32_t>(block.size()), 0, 0);

        const std::vector<std::uint8_t> copy(block.data(), block.data() + block.size());
        EXPECT_EQ(DevicePointTableSizeGet(cpu()), block.size());
        EXPECT_EQ(kxtest::delivered_table(cpu()), copy);
        EXPECT_EQ(kxtest::table_at_address(cpu()), copy);

        // Nothing is opened, so the call reaches no library yet.
        EXPECT_EQ(main_.count("SetParameterBlock"), 0u);
    }
}

TEST_F(DeviceCheckTable, ParameterBlockSetHandsTheItemsToTheOpenedGenerator) {
    // Opened once for all cases; the opening stays in force while the blocks change. Clearing the
    // log afterwards leaves one SetParameterBlock per case.
    DeviceCheckTableMake2(cpu(), nullptr, kx::test::kMainCpuType);
    for (const WalkCase& c : walk_cases()) {
        SCOPED_TRACE(c.name);
        fakegen::clear_log();
        const HostBlock block = HostBlock::items(c.items);
        ops().ParameterBlockSet(cpu(), block.data(), static_cast<std::uint32_t>(block.size()), 1, 2);

        ASSERT_EQ(main_.count("SetParameterBlock"), 1u);
        const fakegen::Call set = main_.last("SetParameterBlock");
        EXPECT_EQ(set.count, c.selected.size());
        EXPECT_EQ(set.items, kxtest::items_at(c.items, c.selected));
        ASSERT_EQ(set.item_addresses.size(), c.selected.size());
        for (std::size_t i = 0; i < c.selected.size(); ++i)
            EXPECT_EQ(set.item_addresses[i], block.word(c.selected[i]));
    }
}

// An odd size is copied whole; the walk covers its whole words only.
TEST_F(DeviceCheckTable, ParameterBlockSetWithAnOddSize) {
    DeviceCheckTableMake2(cpu(), nullptr, kx::test::kMainCpuType);
    struct Case {
        const char* name;
        std::uint32_t length;
        std::uint32_t expected_count;
    } const cases[] = {{"a 3-word item fits the 3 words walked", 3, 1},
                       {"a 4-word item passes them", 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakegen::clear_log();
        Words items;
        append_item(items, 0x3400, c.length);
        // Fills the 3-word item up to four words; the 4-word item already has them. The block is
        // then cut to 7 bytes, which makes 3 whole words: a length of 3 fits, a length of 4 does
        // not.
        items.resize(4, 0x00EE);
        const HostBlock block = HostBlock::items(items, 7);
        ops().ParameterBlockSet(cpu(), block.data(), 7, 0, 0);
        EXPECT_EQ(DevicePointTableSizeGet(cpu()), 7u);
        EXPECT_EQ(kxtest::delivered_table(cpu()), std::vector<std::uint8_t>(block.data(), block.data() + 7));
        EXPECT_EQ(main_.last("SetParameterBlock").count, c.expected_count);
    }
}

TEST_F(DeviceCheckTable, ParameterBlockSetWithoutItems) {
    DeviceCheckTableMake2(cpu(), nullptr, kx::test::kMainCpuType);
    struct Case {
        const char* name;
        bool null_block;
        std::uint32_t size;
    } const cases[] = {{"size 0", false, 0}, {"size 1", false, 1}, {"a null block", true, 64}};
    const std::uint8_t bytes[1] = {0x42};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakegen::clear_log();
        ops().ParameterBlockSet(cpu(), c.null_block ? nullptr : bytes, c.size, 0, 0);
        // A null block counts as size 0 whatever size is passed, so the 64 of the last case must
        // not show in the table.
        const std::uint32_t size = c.null_block ? 0 : c.size;
        EXPECT_EQ(DevicePointTableSizeGet(cpu()), size);
        EXPECT_EQ(kxtest::delivered_table(cpu()), std::vector<std::uint8_t>(bytes, bytes + size));
        const fakegen::Call set = main_.last("SetParameterBlock");
        EXPECT_EQ(set.count, 0u);
        EXPECT_FALSE(set.null_pointer);
    }
}

// A host may hand an operation the object's own table, the address that
// DevicePointTableAddressGet gives: it is read whole before it is replaced.
TEST_F(DeviceCheckTable, TheObjectsOwnTableCanBeAppliedAgain) {
    DeviceCheckTableMake2(cpu(), nullptr, kx::test::kMainCpuType);
    Words items;
    append_item(items, 0x3400, 6);
    append_item(items, 0x1234, 4);
    append_item(items, 0x5A00, 5);
    // The 0x1234 item between them is stepped over: 6 + 4 = 10.
    const std::vector<std::size_t> selected = {0, 10};
    // Asks for the address at each use, because setting a new table may move it.
    const auto own_table = [&] {
        std::uintptr_t address = 0;
        DevicePointTableAddressGet(cpu(), &address);
        return reinterpret_cast<const void*>(address);
    };

    const HostBlock plain = HostBlock::items(items);
    const auto plain_size = static_cast<std::uint32_t>(plain.size());
    ops().ParameterBlockSet(cpu(), plain.data(), plain_size, 0, 0);
    fakegen::clear_log();
    // The source is the storage about to be replaced. Dropping or overwriting it before the copy
    // is taken would lose the bytes being read.
    ops().ParameterBlockSet(cpu(), own_table(), plain_size, 0, 0);
    EXPECT_EQ(kxtest::delivered_table(cpu()),
              std::vector<std::uint8_t>(plain.data(), plain.data() + plain.size()));
    EXPECT_EQ(main_.last("SetParameterBlock").items, kxtest::items_at(items, selected));

    // A counted block set as the table, then made into the device check table.
    const HostBlock counted = HostBlock::counted(items);
    const auto counted_size = static_cast<std::uint32_t>(counted.size());
    // ParameterBlockSet copies the bytes as they are, including the leading count, so the object's
    // table is now itself a block that DeviceCheckTableMake2 can read.
    ops().ParameterBlockSet(cpu(), counted.data(), counted_size, 0, 0);
    fakegen::clear_log();
    DeviceCheckTableMake2(cpu(), own_table(), kx::test::kMainCpuType);
    EXPECT_EQ(kxtest::delivered_table(cpu()), kxtest::table_of(items, selected));
    EXPECT_EQ(main_.last("Open").items, kxtest::items_at(items, selected));
}

// Each operation replaces the table whatever it held; the last call wins.
TEST_F(DeviceCheckTable, TheLastTableWins) {
    Words items;
    append_item(items, 0x3400, 5);
    append_item(items, 0x5A00, 3);
    const HostBlock counted = HostBlock::counted(items);
    const HostBlock plain = HostBlock::items(items);
    const std::vector<std::uint8_t> built = kxtest::table_of(items, {0, 5});
    const std::vector<std::uint8_t> copied(plain.data(), plain.data() + plain.size());

    DeviceCheckTableMake2(cpu(), counted.data(), kx::test::kMainCpuType);
    EXPECT_EQ(kxtest::delivered_table(cpu()), built);
    ops().ParameterBlockSet(cpu(), plain.data(), static_cast<std::uint32_t>(plain.size()), 0, 0);
    EXPECT_EQ(kxtest::delivered_table(cpu()), copied);
    // Goes back to the first block so that a replacement is seen in both directions, then ends
    // with the table for no items.
    DeviceCheckTableMake2(cpu(), counted.data(), kx::test::kMainCpuType);
    EXPECT_EQ(kxtest::delivered_table(cpu()), built);
    DeviceCheckTableMake2(cpu(), nullptr, kx::test::kMainCpuType);
    EXPECT_EQ(kxtest::delivered_table(cpu()), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
