// Every allocation of each table operation, failing in turn: the operations
// take their failure branches (no table, no items, the default NOP code),
// nothing leaks, and the object stays usable.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "failure_loop.hpp"
#include "fake_generator.hpp"
#include "host_block.hpp"
#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "series_cpu.hpp"
#include "support/cpu_types.hpp"
#include "support/host_cpu.hpp"

namespace {

using kxtest::HostBlock;
using kxtest::Words;

const std::vector<std::uint8_t> kEmptyTable = {0xFF, 0xFF, 0xFF, 0xFF};

// Two device items around one that is not.
Words sample_items() {
    Words items;
    kxtest::append_item(items, 0x3400, 5);
    kxtest::append_item(items, 0x3404, 4);
    kxtest::append_item(items, 0x5A0B, 3);
    return items;
}
const std::vector<std::size_t> kSelected = {0, 9};

class TableAllocationFailure : public ::testing::Test {
protected:
    void SetUp() override {
        fakegen::reset();
        fakegen::use_registry();
    }

    // A new object for each run, made and destroyed outside the failing part.
    template <class Body>
    void each_run(Body body) {
        kxtest::for_each_failing_allocation([&](kxtest::FailureRun& run) {
            const kx::test::CpuPtr cpu(CommunicationCPUVA());
            ASSERT_NE(cpu, nullptr);
            body(run, cpu.get());
        });
    }

    // The entry point was called once, or its call was lost from the log for
    // lack of memory.
    void expect_called_once(const char* entry, std::size_t lost_before) const {
        EXPECT_EQ(main_.count(entry) + (fakegen::lost_calls() - lost_before), 1u) << entry;
    }

    const Words items_ = sample_items();
    fakegen::Fake main_ = fakegen::fake(fakegen::Library::Main);
};

TEST_F(TableAllocationFailure, DeviceItemExtract) {
    const HostBlock block = HostBlock::items(items_);
    each_run([&](kxtest::FailureRun& run, void* cpu) {
        std::uint32_t count = 99;
        const void** raw = nullptr;
        const std::uint32_t result = run.failing([&] {
            return kx::test::series_operations(cpu).DeviceItemExtract(cpu, block.words(), block.data(),
                                                                      &count, &raw);
        });
        const kx::TaskPtr<const void*[]> list(raw);
        if (run.failed()) {
            EXPECT_EQ(result, KXCPU_NO_MEMORY_ITEMS);
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(list, nullptr);
        } else {
            EXPECT_EQ(result, KXCPU_OK);
            ASSERT_EQ(count, 2u);
            EXPECT_EQ(list[0], block.word(0));
            EXPECT_EQ(list[1], block.word(9));
        }
    });
}

// The table (allocation 0), then the item list (allocation 1); whatever
// fails, the generator is opened.
TEST_F(TableAllocationFailure, DeviceCheckTableMake2) {
    const HostBlock block = HostBlock::counted(items_);
    const std::vector<std::uint8_t> full = kxtest::table_of(items_, kSelected);
    each_run([&](kxtest::FailureRun& run, void* cpu) {
        const std::size_t lost = fakegen::lost_calls();
        run.failing([&] { DeviceCheckTableMake2(cpu, block.data(), kx::test::kMainCpuType); });
        const bool no_table = run.failed() && run.n() == 0;
        const bool no_items = run.failed() && run.n() <= 1;

        std::uintptr_t address = 1;
        DevicePointTableAddressGet(cpu, &address);
        EXPECT_EQ(address == 0, no_table);
        EXPECT_EQ(kxtest::delivered_table(cpu),
                  no_table ? std::vector<std::uint8_t>{} : no_items ? kEmptyTable : full);

        expect_called_once("Open", lost);
        if (main_.count("Open") == 1) {
            const fakegen::Call open = main_.last("Open");
            EXPECT_EQ(open.cpu_type, kx::test::kMainCpuType);
            EXPECT_EQ(open.count, no_items ? 0u : 2u);
        }
    });
}

// The table copy (allocation 0), then the item list (allocation 1); without a
// table nothing reaches the generator.
TEST_F(TableAllocationFailure, ParameterBlockSet) {
    const HostBlock block = HostBlock::items(items_);
    const std::vector<std::uint8_t> copy(block.data(), block.data() + block.size());
    each_run([&](kxtest::FailureRun& run, void* cpu) {
        DeviceCheckTableMake2(cpu, nullptr, kx::test::kMainCpuType);
        fakegen::clear_log();
        const std::size_t lost = fakegen::lost_calls();
        run.failing([&] {
            kx::test::series_operations(cpu).ParameterBlockSet(
                cpu, block.data(), static_cast<std::uint32_t>(block.size()), 0, 0);
        });
        const bool no_table = run.failed() && run.n() == 0;
        const bool no_items = run.failed() && run.n() <= 1;

        EXPECT_EQ(kxtest::delivered_table(cpu), no_table ? std::vector<std::uint8_t>{} : copy);
        if (no_table) {
            EXPECT_EQ(main_.count("SetParameterBlock"), 0u);
            return;
        }
        expect_called_once("SetParameterBlock", lost);
        if (main_.count("SetParameterBlock") == 1) {
            EXPECT_EQ(main_.last("SetParameterBlock").count, no_items ? 0u : 2u);
        }
    });
}

// The code memory of the library is freed whatever fails; without it the
// default is cached.
TEST_F(TableAllocationFailure, GetNopCodeData) {
    main_.on("ChangePToMcode").code(0x5D400007u);
    each_run([&](kxtest::FailureRun& run, void* cpu) {
        DeviceCheckTableMake2(cpu, nullptr, kx::test::kMainCpuType);
        const std::uint32_t code = run.failing([&] { return GetNopCodeData(cpu); });
        if (run.failed()) {
            EXPECT_TRUE(code == 0x5D400007u || code == 0x5D400000u) << std::hex << code;
        } else {
            EXPECT_EQ(code, 0x5D400007u);
        }
        EXPECT_EQ(GetNopCodeData(cpu), code) << "cached";
    });
}

// Destruction closes, deletes and unloads whatever fails on the way.
TEST_F(TableAllocationFailure, DeleteCPU) {
    const HostBlock block = HostBlock::counted(items_);
    kxtest::for_each_failing_allocation([&](kxtest::FailureRun& run) {
        void* cpu = CommunicationCPUVA();
        ASSERT_NE(cpu, nullptr);
        DeviceCheckTableMake2(cpu, block.data(), kx::test::kMainCpuType);
        run.failing([&] { DeleteCPU(cpu); });
        EXPECT_EQ(fakegen::live_objects(), 0u);
    });
}

// These have no failure branch because they allocate nothing.
TEST_F(TableAllocationFailure, OperationsThatAllocateNothing) {
    const HostBlock block = HostBlock::counted(items_);
    std::vector<std::uint32_t> words(257, 7);
    std::vector<std::uint8_t> table(64);
    DevCode record{};
    std::uint32_t value = 0;
    std::uintptr_t address = 0;
    const std::function<void(void*)> operations[] = {
        [&](void* cpu) { DevicePointTableSizeGet(cpu); },
        [&](void* cpu) { DevicePointTableAddressGet(cpu, &address); },
        [&](void* cpu) { DevicePointTableGet(cpu, table.data()); },
        [&](void* cpu) { WorkDeviceTableMake(cpu, words.data(), 1028); },
        [&](void* cpu) { WorkDeviceTableRead(cpu, 0, 257, words.data()); },
        [&](void* cpu) { WorkDeviceConvert(cpu, 1, 1, &record, &value); },
    };
    const kx::test::CpuPtr cpu(CommunicationCPUVA());
    ASSERT_NE(cpu, nullptr);
    DeviceCheckTableMake2(cpu.get(), block.data(), kx::test::kMainCpuType);
    for (const auto& operation : operations) {
        const kx::test::FailAllocation failure(0);
        operation(cpu.get());
        EXPECT_FALSE(failure.happened());
    }
}

}  // namespace
