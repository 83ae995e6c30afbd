// The plug-in's exported C interface: factories, DeleteCPU, and one export
// per operation that forwards through the object's operation table. The
// exports add no checks and map no codes.
#include "kxcpu_plc_va.h"
#include "plugin/communication_cpu.hpp"
#include "series/models.hpp"

// The version in the file, for kxcpu and other tools: the 31 exports are all
// the plug-in exports.
KXCPU_LIBRARY_VERSION_NOTE(KXCPU_VERSION);

namespace {

const KXCpuOperations& ops(void* cpu) { return *kxcpu_operations(cpu); }

}  // namespace

extern "C" {

KXCPU_API void* CommunicationCPU(void) { return kx::plugin::create<KXCommunicationCPU>(); }
KXCPU_API void* CommunicationCPUVA(void) { return kx::plugin::create<KXCommunicationCPUVA>(); }
#define KX_EXPORTS_MODEL_FACTORY_(name, limits) \
    KXCPU_API void* CommunicationCPU##name(void) { return kx::plugin::create<KXCommunicationCPU##name>(); }
KX_SERIES_MODELS(KX_EXPORTS_MODEL_FACTORY_)
#undef KX_EXPORTS_MODEL_FACTORY_

KXCPU_API void DeleteCPU(void* cpu) {
    if (cpu != nullptr) ops(cpu).Destroy(cpu, 1);
}

KXCPU_API uint32_t DeviceConvert(void* cpu, DeviceConvertRequest* request) {
    return ops(cpu).DeviceConvert(cpu, request);
}

// The operation gets a copy of its own to release; the export releases the
// reference the host handed over.
KXCPU_API uint32_t RadixConvert(void* cpu, kx_wstr text, int32_t radix, int32_t* number) {
    const uint32_t result = ops(cpu).RadixConvert(cpu, kx_wstr_copy(text), radix, number);
    kx_wstr_release(text);
    return result;
}

KXCPU_API uint32_t DeviceCheckConvert(void* cpu, DeviceCheckConvertRequest* request) {
    return ops(cpu).DeviceCheckConvert(cpu, request);
}

KXCPU_API uint32_t DeviceCheckConvertEX(void* cpu, DeviceCheckConvertRequest* request) {
    return ops(cpu).DeviceCheckConvertEX(cpu, request);
}

KXCPU_API uint32_t DeviceConvertEX(void* cpu, DeviceConvertRequest* request) {
    return ops(cpu).DeviceConvertEX(cpu, request);
}

KXCPU_API void DeviceCheckTableMake2(void* cpu, const void* parameter_block, uint32_t cpu_type) {
    ops(cpu).DeviceCheckTableMake2(cpu, parameter_block, cpu_type);
}

// The third argument is not passed on.
KXCPU_API void DeviceCheckTableMake(void* cpu, uintptr_t a, uintptr_t b, uintptr_t, uintptr_t d) {
    ops(cpu).DeviceCheckTableMake(cpu, a, b, d);
}

KXCPU_API uint32_t DevicePointTableSizeGet(void* cpu) {
    return ops(cpu).DevicePointTableSizeGet(cpu);
}

KXCPU_API uint32_t DevicePointTableAddressGet(void* cpu, uintptr_t* address) {
    return ops(cpu).DevicePointTableAddressGet(cpu, address);
}

KXCPU_API void DevicePointTableGet(void* cpu, void* destination) {
    ops(cpu).DevicePointTableGet(cpu, destination);
}

KXCPU_API void WorkDeviceTableMake(void* cpu, const void* source, uint32_t size) {
    ops(cpu).WorkDeviceTableMake(cpu, source, size);
}

KXCPU_API uint32_t DeviceSequenceConvert(void* cpu, uint32_t first, uint32_t* word0,
                                         uint32_t* word1, uint32_t* word2, uint32_t* word3,
                                         uint32_t sixth, uint32_t seventh) {
    return ops(cpu).DeviceSequenceConvert(cpu, first, word0, word1, word2, word3, sixth, seventh);
}

KXCPU_API void WorkDeviceConvert(void* cpu, uint32_t entry, uint32_t offset, DevCode* record,
                                 uint32_t* value) {
    ops(cpu).WorkDeviceConvert(cpu, entry, offset, record, value);
}

KXCPU_API uint32_t DeviceSizeCheckConvert(void* cpu, const kx_wstr* text, DevCode* record) {
    return ops(cpu).DeviceSizeCheckConvert(cpu, text, record);
}

KXCPU_API uint32_t WorkDeviceTableRead(void* cpu, uint32_t index, uint32_t count,
                                       uint32_t* destination) {
    return ops(cpu).WorkDeviceTableRead(cpu, index, count, destination);
}

KXCPU_API uint32_t GetNopCodeData(void* cpu) { return ops(cpu).GetNopCodeData(cpu); }

KXCPU_API uint32_t SetCpuData(void* cpu, uint32_t key, void* record) {
    return ops(cpu).SetCpuData(cpu, key, record);
}

KXCPU_API uint32_t DeviceCheckConvertNoRangeCheck(void* cpu, DeviceCheckConvertRequest* request) {
    return ops(cpu).DeviceCheckConvertNoRangeCheck(cpu, request);
}

KXCPU_API uint32_t DeviceCheckConvertNoRangeCheckEX(void* cpu, DeviceCheckConvertRequest* request) {
    return ops(cpu).DeviceCheckConvertNoRangeCheckEX(cpu, request);
}

}  // extern "C"
