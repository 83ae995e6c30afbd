/*
 * Stand-ins for the plug-in that a host must refuse. Built twice:
 * - with every export, but SetCpuData answers the identify key wrongly
 *   (a library that fails the handshake);
 * - with KX_FAKE_OMIT_EXPORT, lacking DeviceCheckConvertNoRangeCheckEX.
 * Every other export answers "not provided" and touches nothing.
 */
#include <string.h>

#include "kxcpu_plc_va.h"

/* All eleven factories return the address of this one object, so handles from different factories
   compare equal and are non-null. It has static storage, which is why DeleteCPU leaves it alone:
   there is nothing to free. */
static int kx_fake_object; /* what the factories hand out */

/* A host that only checks the factory's result for null gets past creation with this library and
   goes on to its next check. */
#define KX_FAKE_FACTORY(name) \
    KXCPU_API void* name(void) { return &kx_fake_object; }
KX_FAKE_FACTORY(CommunicationCPU)
KX_FAKE_FACTORY(CommunicationCPUVA)
KX_FAKE_FACTORY(CommunicationCPUVA10)
KX_FAKE_FACTORY(CommunicationCPUVA20)
KX_FAKE_FACTORY(CommunicationCPUVA30)
KX_FAKE_FACTORY(CommunicationCPUVA40)
KX_FAKE_FACTORY(CommunicationCPUVA50)
KX_FAKE_FACTORY(CommunicationCPUVK60)
KX_FAKE_FACTORY(CommunicationCPUVN70)
KX_FAKE_FACTORY(CommunicationCPUVP81)
KX_FAKE_FACTORY(CommunicationCPUVP82)

KXCPU_API void DeleteCPU(void* cpu) { (void)cpu; }

/* The casts to void only mark the parameters as used. Neither pointer is dereferenced, so any
   value may be passed, and the request's fields keep what the caller put there; the return value
   is the one answer. */
#define KX_FAKE_REQUEST(name, request_type)                      \
    KXCPU_API uint32_t name(void* cpu, request_type* request) {  \
        (void)cpu;                                               \
        (void)request;                                           \
        return KXCPU_NOT_PROVIDED;                               \
    }
KX_FAKE_REQUEST(DeviceConvert, DeviceConvertRequest)
KX_FAKE_REQUEST(DeviceConvertEX, DeviceConvertRequest)
KX_FAKE_REQUEST(DeviceCheckConvert, DeviceCheckConvertRequest)
KX_FAKE_REQUEST(DeviceCheckConvertEX, DeviceCheckConvertRequest)
KX_FAKE_REQUEST(DeviceCheckConvertNoRangeCheck, DeviceCheckConvertRequest)
#ifndef KX_FAKE_OMIT_EXPORT
KX_FAKE_REQUEST(DeviceCheckConvertNoRangeCheckEX, DeviceCheckConvertRequest)
#endif

KXCPU_API uint32_t RadixConvert(void* cpu, kx_wstr text, int32_t radix, int32_t* number) {
    (void)cpu, (void)text, (void)radix, (void)number;
    return KXCPU_NOT_PROVIDED;
}
/* With no return value there is no way to report "not provided", so the call just drops its
   arguments. */
KXCPU_API void DeviceCheckTableMake2(void* cpu, const void* parameter_block, uint32_t cpu_type) {
    (void)cpu, (void)parameter_block, (void)cpu_type;
}
KXCPU_API void DeviceCheckTableMake(void* cpu, uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
    (void)cpu, (void)a, (void)b, (void)c, (void)d;
}
KXCPU_API uint32_t DevicePointTableSizeGet(void* cpu) {
    (void)cpu;
    return KXCPU_NOT_PROVIDED;
}
KXCPU_API uint32_t DevicePointTableAddressGet(void* cpu, uintptr_t* address) {
    (void)cpu, (void)address;
    return KXCPU_NOT_PROVIDED;
}
KXCPU_API void DevicePointTableGet(void* cpu, void* destination) { (void)cpu, (void)destination; }
KXCPU_API void WorkDeviceTableMake(void* cpu, const void* source, uint32_t size) {
    (void)cpu, (void)source, (void)size;
}
/* The four output words stay unwritten, so a caller must look at the result before it reads them. */
KXCPU_API uint32_t DeviceSequenceConvert(void* cpu, uint32_t first, uint32_t* word0, uint32_t* word1,
                                         uint32_t* word2, uint32_t* word3, uint32_t sixth, uint32_t seventh) {
    (void)cpu, (void)first, (void)word0, (void)word1, (void)word2, (void)word3, (void)sixth, (void)seventh;
    return KXCPU_NOT_PROVIDED;
}
/* This export has outputs but no status: record and value still hold whatever the caller had in
   them. */
KXCPU_API void WorkDeviceConvert(void* cpu, uint32_t entry, uint32_t offset, DevCode* record, uint32_t* value) {
    (void)cpu, (void)entry, (void)offset, (void)record, (void)value;
}
KXCPU_API uint32_t DeviceSizeCheckConvert(void* cpu, const kx_wstr* text, DevCode* record) {
    (void)cpu, (void)text, (void)record;
    return KXCPU_NOT_PROVIDED;
}
KXCPU_API uint32_t WorkDeviceTableRead(void* cpu, uint32_t index, uint32_t count, uint32_t* destination) {
    (void)cpu, (void)index, (void)count, (void)destination;
    return KXCPU_NOT_PROVIDED;
}
KXCPU_API uint32_t GetNopCodeData(void* cpu) {
    (void)cpu;
    return KXCPU_NOT_PROVIDED;
}

/* The right fields with one wrong byte: the signature reads "KXCW". */
KXCPU_API uint32_t SetCpuData(void* cpu, uint32_t key, void* record) {
    (void)cpu;
    /* Just four bytes are written, without a terminating NUL, so the record must have room for
       four and the rest of it stays as the caller left it. Any other key writes nothing. */
    if (key == KXCPU_HANDSHAKE_KEY_IDENTIFY) memcpy(record, "KXCW", 4);
    /* The answer is 0 whatever the key, so a host can notice the failed handshake only by
       comparing the signature, not by the return value. */
    return 0;
}
