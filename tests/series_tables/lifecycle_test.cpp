// The tables of a new series object, and its destruction with and without a
// code generator library.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "series_cpu.hpp"
#include "support/cpu_types.hpp"
#include "support/host_cpu.hpp"

namespace {

// Checks what a host sees at both ends of a series object's life. One test runs each factory in
// the list and reads the new object's point table through the size, address and copy exports. The
// others drive DeleteCPU and then compare what the fake generator logged. The fake's registry is
// shared state, so each test installs its own before creating an object; the destruction tests
// also reset the fake and hold a raw pointer, so that deletion happens before the log is read.
struct Factory {
    const char* name;
    void* (*make)();
};
const Factory kSeriesFactories[] = {
    {"CommunicationCPUVA", CommunicationCPUVA},     {"CommunicationCPUVA10", CommunicationCPUVA10},
    {"CommunicationCPUVA20", CommunicationCPUVA20}, {"CommunicationCPUVA30", CommunicationCPUVA30},
    {"CommunicationCPUVA40", CommunicationCPUVA40}, {"CommunicationCPUVA50", CommunicationCPUVA50},
    {"CommunicationCPUVK60", CommunicationCPUVK60}, {"CommunicationCPUVN70", CommunicationCPUVN70},
    {"CommunicationCPUVP81", CommunicationCPUVP81}, {"CommunicationCPUVP82", CommunicationCPUVP82},
};

// 232 bytes reported, no buffer: the host gets 232 zero bytes.
TEST(NewSeriesObject, ReportsTheInitialTable) {
    fakegen::use_registry();
    for (const Factory& factory : kSeriesFactories) {
        SCOPED_TRACE(factory.name);
        const kx::test::CpuPtr cpu(factory.make());
        ASSERT_NE(cpu, nullptr);
        EXPECT_EQ(DevicePointTableSizeGet(cpu.get()), 232u);
        // Preset to a nonzero value, so that the zero expected below proves the export wrote it.
        std::uintptr_t address = 0xA5A5;
        EXPECT_EQ(DevicePointTableAddressGet(cpu.get(), &address), KXCPU_OK);
        EXPECT_EQ(address, 0u);
        EXPECT_EQ(DevicePointTableAddressGet(cpu.get(), nullptr), KXCPU_OK);
        // The helper fills its buffer with 0xA5 first, so the zeros must come from the export.
        EXPECT_EQ(kxtest::delivered_table(cpu.get()), std::vector<std::uint8_t>(232, 0));
        DevicePointTableGet(cpu.get(), nullptr);
    }
}

TEST(SeriesObjectDestruction, WithoutALibrary) {
    fakegen::Registry registry;
    registry.current_version = false;
    fakegen::use_registry(registry);
    fakegen::reset();
    void* cpu = CommunicationCPUVA();
    ASSERT_NE(cpu, nullptr);
    // The trace is read after both this call and the deletion, so an entry from either one fails
    // the test.
    DeviceCheckTableMake2(cpu, nullptr, kx::test::kMainCpuType);
    DeleteCPU(cpu);
    EXPECT_EQ(fakegen::trace(), std::vector<std::string>{});
}

// The object closes the generator, then the bridge's teardown closes it once
// more before deleting it.
TEST(SeriesObjectDestruction, ClosesTheOpenedGeneratorTwice) {
    fakegen::use_registry();
    fakegen::reset();
    const fakegen::Fake main = fakegen::fake(fakegen::Library::Main);
    void* cpu = CommunicationCPUVA();
    ASSERT_NE(cpu, nullptr);
    DeviceCheckTableMake2(cpu, nullptr, kx::test::kMainCpuType);
    // Drops what opening the generator logged, leaving only the calls DeleteCPU causes.
    fakegen::clear_log();
    DeleteCPU(cpu);

    std::vector<std::string> entries;
    // The remaining entries are compared in exact order; Unload is left out, so neither its
    // presence nor its place matters.
    for (const fakegen::Call& call : main.calls())
        if (call.entry != "Unload") entries.push_back(call.entry);
    EXPECT_EQ(entries, (std::vector<std::string>{"Close", "Close", "ObjectDelete"}));
    EXPECT_EQ(fakegen::live_objects(), 0u);
}

// Destroyed before anything was opened: nothing to close.
TEST(SeriesObjectDestruction, NeverOpened) {
    fakegen::use_registry();
    fakegen::reset();
    void* cpu = CommunicationCPUVA();
    ASSERT_NE(cpu, nullptr);
    DeleteCPU(cpu);
    EXPECT_EQ(fakegen::fake(fakegen::Library::Main).count("Close"), 0u);
    EXPECT_EQ(fakegen::live_objects(), 0u);
}

}  // namespace
