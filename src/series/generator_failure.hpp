// What a failed call into the code generator library makes of the operation
// that called it.
#ifndef KX_SERIES_GENERATOR_FAILURE_HPP
#define KX_SERIES_GENERATOR_FAILURE_HPP

#include <cstdint>

#include "bridge/code_generator_w.hpp"
#include "kxcpu_plc_va.h"

namespace kx::series {

// The code the calling step answers for a nonzero answer of the library: its
// own code, except that an entry point the library lacks
// (KXCPU_NO_ENTRY_POINT, the bridge's answer) ends the operation with that
// code unchanged. It is never a result the step could read: taking it as a
// range, say, would cut point counts to nonsense, and mapping it would blame
// the host's text for a broken installation. An entry point that threw
// (kGeneratorThrew) failed like any other: the step's own code.
constexpr std::uint32_t generator_failure(std::uint32_t answer, std::uint32_t step_code) noexcept {
    return answer == KXCPU_NO_ENTRY_POINT ? answer : step_code;
}

// The code an operation that hands the library's answer on unchanged passes
// up for a nonzero answer: the answer itself, except that an entry point
// that threw gave none, which is answered as a text or record the library
// did not accept (0x1802001).
constexpr std::uint32_t passed_up(std::uint32_t answer) noexcept {
    if (answer == bridge::kGeneratorThrew) return KXCPU_BAD_DEVICE;
    return answer;
}

}  // namespace kx::series

#endif  // KX_SERIES_GENERATOR_FAILURE_HPP
