// A CPU object made by one of the plug-in's factories and used as a host
// does: through the exports and the raw operation table.
#ifndef KX_TESTS_SERIES_TEXT_HOST_CPU_HPP
#define KX_TESTS_SERIES_TEXT_HOST_CPU_HPP

#include <cstdint>
#include <string_view>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"

namespace kx::series::test {

using Factory = void* (*)();

class HostCpu {
public:
    explicit HostCpu(Factory factory) : cpu_(factory()) {}
    ~HostCpu() { DeleteCPU(cpu_); }
    HostCpu(const HostCpu&) = delete;
    HostCpu& operator=(const HostCpu&) = delete;

    void* get() const { return cpu_; }
    const KXSeriesOperations& ops() const {
        return **static_cast<const KXSeriesOperations* const*>(cpu_);
    }
    // Opens the main code generator library (its CPU types are outside the
    // PKT and TL classes).
    void open_main() const { DeviceCheckTableMake2(cpu_, nullptr, kMainCpuType); }

    static constexpr std::uint32_t kMainCpuType = 0x0001;

private:
    void* cpu_;
};

// A host string holding text (units after a NUL included).
inline WString host_string(std::u16string_view text) { return WString::from_utf16(text); }

}  // namespace kx::series::test

#endif  // KX_TESTS_SERIES_TEXT_HOST_CPU_HPP
