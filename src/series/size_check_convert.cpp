// DeviceSizeCheckConvert: one device text to a device code record through
// ChangeTextToDevcode and CheckDeviceKind, without range or point checks.
// The text goes on as the host wrote it: a number prefix is not split off,
// so its digits and TAB reach the code generator library, which rejects them.
#include <optional>
#include <string_view>

#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"
#include "series/generator_failure.hpp"
#include "series/text_preprocessing.hpp"

namespace {

constexpr std::uint8_t kDeviceG = 0x23;
constexpr std::uint8_t kQualifierU = 0xD0;
constexpr std::uint32_t kFirstExtendedG = 0x3E0;
constexpr std::uint32_t kLastExtendedG = 0x3FF;
constexpr std::uint32_t kFirstKeptGNumber = 10000;

// What the host receives of the record the code generator library filled: the
// codes and the qualifying number; the device number only for the high G
// devices of the U3E0 to U3FF modules.
DevCode size_check_record(DevCode code) {
    const std::uint32_t number = code.DeviceNumber;
    code.DeviceNumber = 0;
    if (code.DeviceCode == code.ExtDeviceCode) {
        code.ExtDeviceCode = 0;
        code.ExtNumber = 0;
    }
    if (code.ExtDeviceCode == kQualifierU && code.DeviceCode == kDeviceG &&
        code.ExtNumber >= kFirstExtendedG && code.ExtNumber <= kLastExtendedG &&
        number >= kFirstKeptGNumber) {
        code.DeviceNumber = number;
    }
    return code;
}

}  // namespace

// A null text reads as empty.
std::uint32_t KXCommunicationCPUVA::DeviceSizeCheckConvert(const kx_wstr* text, DevCode* record) noexcept {
    const std::optional<kx::series::DeviceText> designation =
        kx::series::read_device_text(text != nullptr ? *text : nullptr);
    if (!designation) return KXCPU_BAD_DEVICE;
    std::int32_t count = 0;
    kx::series::GeneratorText units;
    const std::uint32_t prepared = kx::series::prepare_generator_text(
        designation->whole(), {ExtFileRegisterBlockLimit, FileRegisterPointLimit}, &count, units);
    if (prepared != KXCPU_OK) return prepared;

    using kx::series::generator_failure;
    kx::bridge::Output<DevCode> code;  // room for a whole EDevCode, which a library may write
    if (const std::uint32_t answer =
            GeneratorBridge->ChangeTextToDevcode(units.data(), KX_GEN_OPTION_DEVCODE, code);
        answer != KXCPU_OK) {
        return generator_failure(answer, KXCPU_BAD_NUMBER);
    }
    kx::bridge::Output<std::uint32_t> flag;
    if (const std::uint32_t answer = GeneratorBridge->CheckDeviceKind(&code.value, flag);
        answer != KXCPU_OK) {
        return generator_failure(answer, KXCPU_BAD_DEVICE);
    }
    if (flag.value == 0) return KXCPU_BAD_DEVICE;
    if (record != nullptr) *record = size_check_record(code.value);
    return KXCPU_OK;
}
