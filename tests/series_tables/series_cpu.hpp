// The device point table of a series CPU object as a host reads it.
#ifndef KX_TESTS_SERIES_TABLES_SERIES_CPU_HPP
#define KX_TESTS_SERIES_TABLES_SERIES_CPU_HPP

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kxcpu_plc_va.h"

namespace kxtest {

// What DevicePointTableGet delivers; the bytes after the reported size must
// stay untouched.
inline std::vector<std::uint8_t> delivered_table(void* cpu) {
    constexpr std::uint8_t kGuard = 0xA5;
    constexpr std::size_t kGuardBytes = 16;
    const std::uint32_t size = DevicePointTableSizeGet(cpu);
    std::vector<std::uint8_t> buffer(size + kGuardBytes, kGuard);
    DevicePointTableGet(cpu, buffer.data());
    EXPECT_TRUE(std::all_of(buffer.begin() + size, buffer.end(), [](std::uint8_t b) { return b == kGuard; }))
        << "DevicePointTableGet wrote past the table's size";
    buffer.resize(size);
    return buffer;
}

// The table at the address DevicePointTableAddressGet gives, for its size.
inline std::vector<std::uint8_t> table_at_address(void* cpu) {
    std::uintptr_t address = 0;
    EXPECT_EQ(DevicePointTableAddressGet(cpu, &address), KXCPU_OK);
    if (address == 0) return {};
    const auto* first = reinterpret_cast<const std::uint8_t*>(address);
    return {first, first + DevicePointTableSizeGet(cpu)};
}

}  // namespace kxtest

#endif  // KX_TESTS_SERIES_TABLES_SERIES_CPU_HPP
