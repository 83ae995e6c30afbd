// A CPU object as a host holds it: made by one of the plug-in's factories, its
// code generator library opened with DeviceCheckTableMake2 for a CPU type.
// The registry is the build tree's default file, which names the reference
// code generator library under all three generator keys.
#ifndef KX_TESTS_END_TO_END_HOST_CPU_HPP
#define KX_TESTS_END_TO_END_HOST_CPU_HPP

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "kxcpu_plc_va.h"

namespace kx::end_to_end::test {

// CPU types of the three generator keys.
inline constexpr std::uint32_t kMainCpuType = 0x201;
inline constexpr std::uint32_t kPktCpuType = 0x210;
inline constexpr std::uint32_t kTlCpuType = 0x1010;

using Factory = void* (*)();

class HostCpu {
public:
    explicit HostCpu(Factory factory = CommunicationCPUVA) : cpu_(factory()) {}
    ~HostCpu() { DeleteCPU(cpu_); }
    HostCpu(const HostCpu&) = delete;
    HostCpu& operator=(const HostCpu&) = delete;

    void* get() const { return cpu_; }
    const KXSeriesOperations& ops() const {
        return **static_cast<const KXSeriesOperations* const*>(cpu_);
    }
    // Builds the device check table from block (null: no parameter block) and
    // opens the code generator library for cpu_type.
    void open(std::uint32_t cpu_type = kMainCpuType, const void* block = nullptr) const {
        DeviceCheckTableMake2(cpu_, block, cpu_type);
    }

private:
    void* cpu_;
};

// One entry of a device points item: a device code and its point count
// (0xFFFFFFFF: no range).
struct DevicePoints {
    std::uint8_t device_code;
    std::uint32_t points;
};

// A parameter block of DeviceCheckTableMake2 (a 32-bit count of the 16-bit
// words that follow, then the items) holding one device points item (0x3400).
class DevicePointsBlock {
public:
    explicit DevicePointsBlock(std::initializer_list<DevicePoints> entries) {
        const auto item_words = static_cast<std::uint32_t>(3 + 3 * entries.size());
        push32(item_words);
        words_.push_back(0x3400);
        for (const DevicePoints& entry : entries) {
            words_.push_back(entry.device_code);
            push32(entry.points);
        }
        const auto count = static_cast<std::uint32_t>(words_.size());
        words_.insert(words_.begin(), {static_cast<std::uint16_t>(count & 0xFFFF),
                                       static_cast<std::uint16_t>(count >> 16)});
    }
    const void* data() const { return words_.data(); }

private:
    void push32(std::uint32_t value) {
        words_.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
        words_.push_back(static_cast<std::uint16_t>(value >> 16));
    }
    std::vector<std::uint16_t> words_;
};

}  // namespace kx::end_to_end::test

#endif  // KX_TESTS_END_TO_END_HOST_CPU_HPP
