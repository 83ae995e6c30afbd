// The NOP code word: fetched once from the code generator library, or the
// default when the library cannot give it, and cached.
#include <cstdint>

#include "kxcodegen.h"
#include "kxplatform.hpp"
#include "series/communication_cpu_va.hpp"
#include "series/little_endian.hpp"

namespace {

// The code word from the generator: nonzero result or no code memory is a
// failure, answered with the default.
std::uint32_t fetch_nop_code(KXCodeGeneratorW& bridge) noexcept {
    std::uint8_t input[2] = {0x02, 0x02};
    kx::bridge::Output<KXProgramRequest> request;
    request.value.InputLength = sizeof input;
    request.value.Input = reinterpret_cast<std::uintptr_t>(input);
    kx::bridge::Output<std::uint32_t> value;
    const std::uint32_t result = bridge.ChangePToMcode(request, value);
    // Whatever the result, memory named by word 0 is the caller's to free.
    const kx::TaskPtr<std::uint8_t[]> code(reinterpret_cast<std::uint8_t*>(request.value.Code));
    if (result != 0 || !code) return KXCommunicationCPUVA::kDefaultNopCode;
    return kx::series::load_le32(code.get());
}

}  // namespace

// A fetched code of 0 is not kept: the next call asks again.
std::uint32_t KXCommunicationCPUVA::GetNopCodeData() noexcept {
    if (NopCode != 0) return NopCode;
    NopCode = GeneratorBridge ? fetch_nop_code(*GeneratorBridge) : kDefaultNopCode;
    return NopCode;
}
