// DeviceConvert and DeviceConvertEX: a host request, dispatched by its kind
// through the object's operation table. A kind outside the table reads
// nothing of the argument block and answers 0.
#include <array>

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

struct Route {
    std::uint32_t kind;
    KXEDeviceConvertFn KXSeriesOperations::*operation;
};

constexpr std::array kConvertRoutes = {
    Route{KXCPU_KIND_CONVERT, &KXSeriesOperations::EDeviceConvert},
    Route{KXCPU_KIND_DETAIL, &KXSeriesOperations::EDeviceDetailConvert},
    Route{KXCPU_KIND_NO_RANGE_CHECK, &KXSeriesOperations::EDeviceConvertNoRangeCheck},
    Route{KXCPU_KIND_DETAIL_NO_RANGE_CHECK, &KXSeriesOperations::EDeviceDetailConvertNoRangeCheck},
};

constexpr std::array kConvertEXRoutes = {
    Route{KXCPU_KIND_CONVERT, &KXSeriesOperations::EDeviceConvertEX},
    Route{KXCPU_KIND_NO_RANGE_CHECK, &KXSeriesOperations::EDeviceConvertNoRangeCheckEX},
};

// The series table that the object's first word addresses.
const KXSeriesOperations& operations_of(const KXCommunicationCPUVA& cpu) noexcept {
    return *reinterpret_cast<const KXSeriesOperations*>(cpu.Base.operations);
}

template <class T>
T word_as(const std::uintptr_t* arguments, ArgumentWord word) noexcept {
    return reinterpret_cast<T>(arguments[word]);
}

template <std::size_t N>
std::uint32_t dispatch(KXCommunicationCPUVA& cpu, const std::array<Route, N>& routes,
                       const DeviceConvertRequest& request) noexcept {
    for (const Route& route : routes) {
        if (route.kind != request.Kind) continue;
        const std::uintptr_t* arguments = request.Arguments;
        if (arguments == nullptr) return KXCPU_BAD_DEVICE;
        return (operations_of(cpu).*route.operation)(
            &cpu, word_as<const kx_wstr*>(arguments, kText),
            word_as<void*>(arguments, kRecord), word_as<std::int32_t*>(arguments, kCount),
            word_as<std::uint32_t*>(arguments, kAccessSize),
            word_as<std::uint32_t*>(arguments, kAddressWord));
    }
    return KXCPU_OK;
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
    return dispatch(*this, kConvertRoutes, *request);
}

std::uint32_t KXCommunicationCPUVA::DeviceConvertEX(DeviceConvertRequest* request) noexcept {
    if (request == nullptr) return KXCPU_BAD_DEVICE;
    return dispatch(*this, kConvertEXRoutes, *request);
}
