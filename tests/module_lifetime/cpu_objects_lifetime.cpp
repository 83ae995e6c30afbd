// A host that runs all day: 10,000 CPU objects, each opened (which loads the
// code generator library) and used for one conversion, then deleted (which
// frees it). Each round must leave the process as the first one left it.
#include <cstdio>

#include "process_figures.hpp"
#include "support/cpu_types.hpp"
#include "support/host_conversion.hpp"
#include "support/host_cpu.hpp"
#include "support/host_text.hpp"

int main() {
    using namespace kx::test;
    constexpr unsigned kRounds = 10000;
    const kx::WString d100 = host_string(u"D100");
    kx::lifetime::test::ProcessFigures first;
    for (unsigned round = 1; round <= kRounds; ++round) {
        {
            HostCpu cpu;
            cpu.open(kMainCpuType);
            HostConversion conversion(d100.get());
            if (const std::uint32_t result = conversion.run(cpu.get(), KXCPU_KIND_CONVERT); result != KXCPU_OK) {
                std::printf("round %u: DeviceConvert(D100) answered 0x%08X\n", round, static_cast<unsigned>(result));
                return 1;
            }
        }
        if (round == 1) first = kx::lifetime::test::process_figures();
        kx::lifetime::test::show_progress(round);
    }
    return kx::lifetime::test::flat("CPU objects", kRounds, first, kx::lifetime::test::process_figures()) ? 0 : 1;
}
