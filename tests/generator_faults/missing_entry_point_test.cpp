// A code generator library that lacks an entry point which an operation
// calls: the step that calls it ends the operation with KXCPU_NO_ENTRY_POINT,
// leaving what earlier steps wrote and nothing of later ones. Operations
// without a result keep their fallback. Each row runs through the exports on
// a CPU object whose main library is the main fake less that entry point.
#include <gtest/gtest.h>

#include <cstdint>

#include "fake_generator.hpp"
#include "generator_faults/host_operations.hpp"
#include "kxcpu_plc_va.h"
#include "support/cpu_types.hpp"
#include "support/host_cpu.hpp"

namespace {

using namespace kx::test;
using namespace kx::test::faults;

// A CPU object whose main library lacks the entry point, opened for it. The
// library turns D100 into its record and gives it 1000 points.
HostCpu cpu_lacking(const char* entry) {
    fakegen::reset();
    fakegen::Registry registry;
    registry.main.name = fakegen::file_name_without(entry);
    fakegen::use_registry(registry);
    const fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
    gen.edev(u"D100", kD100);
    gen.on("ReadEDeviceRange").answer(KXCPU_OK).range(1000, 0);
    HostCpu cpu;
    cpu.open(kMainCpuType);
    return cpu;
}

class MissingEntryPoint : public ::testing::TestWithParam<Row> {};

TEST_P(MissingEntryPoint, EndsTheOperationAtItsStep) {
    const HostCpu cpu = cpu_lacking(GetParam().entry);
    EXPECT_EQ(GetParam().call(cpu.get()).outcome, GetParam().missing);
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingEntryPoint, ::testing::ValuesIn(kRows), row_name);

// Open, Close and SetParameterBlock: no operation examines their answer.
TEST(MissingEntryPoints, OpenCloseAndSetParameterBlockAreNotExamined) {
    {
        // Without Open the library is still the selected one: conversions reach it.
        const HostCpu cpu = cpu_lacking("Open");
        EXPECT_EQ(DevicePointTableSizeGet(cpu.get()), 4u);
        EXPECT_EQ(convert<KXCPU_KIND_CONVERT>(cpu.get()).outcome,
                  (Outcome{KXCPU_OK, kWord, 100, kPoints, true}));
    }
    {
        const HostCpu cpu = cpu_lacking("SetParameterBlock");
        const std::uint16_t items[] = {4, 0, 0x3400, 7};
        cpu.ops().ParameterBlockSet(cpu.get(), items, sizeof items, 0, 0);
        EXPECT_EQ(DevicePointTableSizeGet(cpu.get()), sizeof items);
    }
    {
        // Deleting the object still deletes the generator object and unloads.
        cpu_lacking("Close");
    }
    EXPECT_EQ(fakegen::live_objects(), 0u);
}

}  // namespace
