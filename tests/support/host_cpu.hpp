// A CPU object as a host holds it: made by one of the plug-in's factories,
// used through the exports and the raw operation table, released with
// DeleteCPU.
#ifndef KX_TESTS_SUPPORT_HOST_CPU_HPP
#define KX_TESTS_SUPPORT_HOST_CPU_HPP

#include <cstdint>
#include <memory>

#include "kxcpu_plc_va.h"
#include "support/cpu_types.hpp"

namespace kx::test {

struct CpuDeleter {
    void operator()(void* cpu) const { DeleteCPU(cpu); }
};
using CpuPtr = std::unique_ptr<void, CpuDeleter>;

inline const KXSeriesOperations& series_operations(void* cpu) {
    return *reinterpret_cast<const KXSeriesOperations*>(kxcpu_operations(cpu));
}

using Factory = void* (*)();

class HostCpu {
public:
    explicit HostCpu(Factory factory = CommunicationCPUVA) : cpu_(factory()) {}

    void* get() const { return cpu_.get(); }
    const KXSeriesOperations& ops() const { return series_operations(get()); }
    // Builds the device check table from block (null: no parameter block) and
    // opens the code generator library for cpu_type.
    void open(std::uint32_t cpu_type = kMainCpuType, const void* block = nullptr) const {
        DeviceCheckTableMake2(get(), block, cpu_type);
    }

private:
    CpuPtr cpu_;
};

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_HOST_CPU_HPP
