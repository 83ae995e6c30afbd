// DeviceConvert and DeviceConvertEX: a host request, dispatched by its kind
// through the object's operation table. A kind outside the table reads
// nothing of the argument block and answers 0.
#include <cstddef>
#include <cstdint>

#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"

namespace {

// Argument block words handed to the conversions.
enum ArgumentWord : std::size_t {
    kText = 1,
    kRecord = 2,
    kCount = 3,
    kAccessSize = 4,
    kAddressWord = 5,
};

// The operation DeviceConvert calls for a kind (kind 3 aside); null for a
// kind it does not handle.
KXEDeviceConvertFn convert_operation(const KXSeriesOperations& operations, std::uint32_t kind) noexcept {
    switch (kind) {
    case KXCPU_KIND_CONVERT: [[likely]] return operations.EDeviceConvert;
    case KXCPU_KIND_DETAIL: return operations.EDeviceDetailConvert;
    case KXCPU_KIND_NO_RANGE_CHECK: return operations.EDeviceConvertNoRangeCheck;
    case KXCPU_KIND_DETAIL_NO_RANGE_CHECK: return operations.EDeviceDetailConvertNoRangeCheck;
    default: return nullptr;
    }
}

// The same for DeviceConvertEX.
KXEDeviceConvertFn convert_ex_operation(const KXSeriesOperations& operations, std::uint32_t kind) noexcept {
    switch (kind) {
    case KXCPU_KIND_CONVERT: [[likely]] return operations.EDeviceConvertEX;
    case KXCPU_KIND_NO_RANGE_CHECK: return operations.EDeviceConvertNoRangeCheckEX;
    default: return nullptr;
    }
}

// The series table that the object's first word addresses.
const KXSeriesOperations& operations_of(const KXCommunicationCPUVA& cpu) noexcept {
    return *reinterpret_cast<const KXSeriesOperations*>(cpu.Base.operations);
}

template <class T>
T word_as(const std::uintptr_t* arguments, ArgumentWord word) noexcept {
    return reinterpret_cast<T>(arguments[word]);
}

// Calls the operation (none: answers 0, reading nothing of the block) with
// words 1 to 5 of the argument block.
std::uint32_t dispatch(KXCommunicationCPUVA& cpu, KXEDeviceConvertFn operation,
                       const DeviceConvertRequest& request) noexcept {
    if (operation == nullptr) return KXCPU_OK;
    const std::uintptr_t* arguments = request.Arguments;
    if (arguments == nullptr) return KXCPU_BAD_DEVICE;
    return operation(&cpu, word_as<const kx_wstr*>(arguments, kText), word_as<void*>(arguments, kRecord),
                     word_as<std::int32_t*>(arguments, kCount),
                     word_as<std::uint32_t*>(arguments, kAccessSize),
                     word_as<std::uint32_t*>(arguments, kAddressWord));
}

}  // namespace

std::uint32_t KXCommunicationCPUVA::DeviceConvert(DeviceConvertRequest* request) noexcept {
    if (request == nullptr) return KXCPU_BAD_DEVICE;
    if (request->Kind == KXCPU_KIND_TEXT) {
        const std::uintptr_t* arguments = request->Arguments;
        if (arguments == nullptr) return KXCPU_BAD_DEVICE;
        return operations_of(*this).EDeviceTextConvert(
            this, word_as<const EDevCode*>(arguments, kRecord),
            word_as<kx_wstr*>(arguments, kText));
    }
    return dispatch(*this, convert_operation(operations_of(*this), request->Kind), *request);
}

std::uint32_t KXCommunicationCPUVA::DeviceConvertEX(DeviceConvertRequest* request) noexcept {
    if (request == nullptr) return KXCPU_BAD_DEVICE;
    return dispatch(*this, convert_ex_operation(operations_of(*this), request->Kind), *request);
}
