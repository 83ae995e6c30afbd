// CPU types that select each of the three code generator libraries.
#ifndef KX_TESTS_SUPPORT_CPU_TYPES_HPP
#define KX_TESTS_SUPPORT_CPU_TYPES_HPP

#include <cstdint>

namespace kx::test {

inline constexpr std::uint32_t kMainCpuType = 0x201;
inline constexpr std::uint32_t kPktCpuType = 0x210;
inline constexpr std::uint32_t kTlCpuType = 0x1010;

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_CPU_TYPES_HPP
