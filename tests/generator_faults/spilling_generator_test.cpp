// A code generator library that writes past the outputs it is given: each
// has room behind it (src/bridge/generator_buffers.hpp) and the plug-in
// reads only what the contract names, so every operation leaves the host
// byte for byte what it leaves with a library that keeps to its outputs. In
// the sanitizer build this also shows that nothing is written outside the
// plug-in's buffers.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

#include "fake_generator.hpp"
#include "generator_faults/host_operations.hpp"
#include "kxcpu_plc_va.h"
#include "support/cpu_types.hpp"
#include "support/host_cpu.hpp"

namespace {

using namespace kx::test;
using namespace kx::test::faults;

// The bytes the main fake writes behind each output: 16 behind a record and
// every value (a DevCode written as a whole EDevCode and more), 128 units
// behind the reverse text, three entries behind the monitor list.
struct Spills {
    std::size_t value = 0;
    std::size_t text = 0;
    std::size_t list = 0;
};
constexpr Spills kNone{};
constexpr Spills kPastEveryOutput{16, 2 * KX_GEN_REVERSE_TEXT_UNITS, 3 * sizeof(EDevCode)};

// A CPU object on the main fake, which answers D100 at every entry point.
HostCpu cpu_spilling(const Spills& spills) {
    fakegen::reset();
    fakegen::use_registry();
    const fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
    gen.edev(u"D100", kD100).spill(spills.value);
    gen.dev(u"D100", {0x20, 0, 100, 0}).spill(spills.value);
    for (const char* entry : {"CheckDeviceKind", "CheckEDeviceKind", "CheckEDeviceKindDetail", "CheckEDeviceRange"})
        gen.on(entry).spill(spills.value);
    gen.on("ReadEDeviceRange").answer(KXCPU_OK).range(1000, 0).spill(spills.value);
    gen.on("ChangePToMcode").code(0x5D400007).size(4).spill(spills.value);
    gen.on_device("ChangeEdevToTextcode", 0x20).text(u"D100").spill(spills.text);
    gen.on("ChangeEDevListToMonitorSequence").rewrite({edev(0x20, 0, 96, 0)}).spill(spills.list);
    HostCpu cpu;
    cpu.open(kMainCpuType);
    return cpu;
}

TEST(SpillingGenerator, EveryOperationLeavesTheHostWhatAWellBehavedOneLeaves) {
    std::set<HostState (*)(void*)> done;
    for (const Row& row : kRows) {
        if (!done.insert(row.call).second) continue;
        SCOPED_TRACE(row.operation);
        const HostState kept = row.call(cpu_spilling(kNone).get());
        EXPECT_EQ(row.call(cpu_spilling(kPastEveryOutput).get()), kept);
    }
}

// A reverse text without its NUL within the 128 units, going on past them:
// not taken, and the host's string stays as it was.
TEST(SpillingGenerator, AReverseTextWithoutItsNulIsNotTaken) {
    const HostCpu cpu = cpu_spilling(kNone);
    fakegen::fake(fakegen::Library::Main)
        .on_device("ChangeEdevToTextcode", 0x20)
        .text(std::u16string(KX_GEN_REVERSE_TEXT_UNITS, u'X'))
        .spill(kPastEveryOutput.text);
    EXPECT_EQ(text_convert(cpu.get()).outcome, (Outcome{KXCPU_BAD_DEVICE}));
}

}  // namespace
