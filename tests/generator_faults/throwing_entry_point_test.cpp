// A code generator library whose entry point throws a C++ exception: the
// bridge catches it and the call fails, so the operation ends where it ends
// for a missing entry point, with the step's own code for a failure of the
// library (0x1802001 or 0x1802002) in place of 0x4000005; an exception out
// of ObjectNew, Open, Close or ObjectDelete is survived too. Each row runs
// through the exports with the main fake throwing from that entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_generator.hpp"
#include "generator_faults/host_operations.hpp"
#include "kxcpu_plc_va.h"
#include "support/cpu_types.hpp"
#include "support/host_cpu.hpp"

namespace {

using namespace kx::test;
using namespace kx::test::faults;

// The main fake, answering D100 with its record and 1000 points, scripted by
// throw_in before the CPU object is made and opened.
template <class Script>
HostCpu cpu_with(Script throw_in) {
    fakegen::reset();
    fakegen::use_registry();
    const fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
    gen.edev(u"D100", kD100);
    gen.on("ReadEDeviceRange").answer(KXCPU_OK).range(1000, 0);
    throw_in(gen);
    HostCpu cpu;
    cpu.open(kMainCpuType);
    return cpu;
}

class ThrowingEntryPoint : public ::testing::TestWithParam<Row> {};

TEST_P(ThrowingEntryPoint, FailsTheCallAndEndsTheOperationThere) {
    const std::string entry = GetParam().entry;
    const HostCpu cpu = cpu_with([&](const fakegen::Fake& gen) {
        // D100's own answer is keyed by its text: it throws too.
        if (entry == "ChangeTextToEdevcode") gen.edev(u"D100", kD100).throw_exception();
        gen.on(entry).throw_exception();
    });
    EXPECT_EQ(GetParam().call(cpu.get()).outcome, failed(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Rows, ThrowingEntryPoint, ::testing::ValuesIn(kRows), row_name);

// Unloads are seen only where freed libraries are unmapped.
bool traced(const std::string& call) {
    if (call.ends_with(".Unload") && !fakegen::kFreedLibrariesUnmap) return true;
    const std::vector<std::string> trace = fakegen::trace();
    return std::find(trace.begin(), trace.end(), call) != trace.end();
}

TEST(ThrowingEntryPoints, ObjectsAreMadeOpenedAndDeletedAllTheSame) {
    {
        // Without a generator object the main library counts as absent.
        const HostCpu cpu = cpu_with([](const fakegen::Fake& gen) { gen.on("ObjectNew").throw_exception(); });
        EXPECT_EQ(text_convert(cpu.get()).outcome.result, KXCPU_NO_GENERATOR);
        EXPECT_TRUE(traced("main.Unload"));
    }
    {
        // Open failed, and the library stays the selected one.
        const HostCpu cpu = cpu_with([](const fakegen::Fake& gen) { gen.on("Open").throw_exception(); });
        EXPECT_EQ(convert<KXCPU_KIND_CONVERT>(cpu.get()).outcome, (Outcome{KXCPU_OK, kWord, 100, kPoints, true}));
    }
    {
        cpu_with([](const fakegen::Fake& gen) {
            gen.on("Close").throw_exception();
            gen.on("ObjectDelete").throw_exception();
        });
        EXPECT_TRUE(traced("main.ObjectDelete"));
        EXPECT_TRUE(traced("main.Unload"));
    }
    EXPECT_EQ(fakegen::live_objects(), 0u);
}

}  // namespace
