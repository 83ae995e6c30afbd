/*
 * Supplies the operation table of a plain base object, so that a call through any of its slots
 * gets a defined answer. The local defaults return KXCPU_NOT_PROVIDED, or do nothing where there
 * is no result, and leave the caller's outputs as they were. Slot 0 really destroys the object,
 * and slots 2, 7 and 17 hold the operations that the header declares as shared.
 */
#include "plugin/communication_cpu.hpp"

namespace kx::plugin {
namespace {

// The defaults answer without reading their arguments.
void* KX_SLOTCALL destroy_base(void* cpu, std::uint32_t flag) noexcept {
    // Bit 0 of flag decides whether the memory is given back too: 1 destroys and frees, 0 only
    // destroys.
    return destroy<KXCommunicationCPU>(cpu, flag);
}
std::uint32_t KX_SLOTCALL not_provided_request(void*, DeviceConvertRequest*) noexcept {
    return KXCPU_NOT_PROVIDED;
}
std::uint32_t KX_SLOTCALL not_provided_check(void*, DeviceCheckConvertRequest*) noexcept {
    return KXCPU_NOT_PROVIDED;
}
void KX_SLOTCALL ignore_table_make2(void*, const void*, std::uint32_t) noexcept {}
// Serves slots 8 and 16. With no output argument, the code comes back in the place of the value
// itself, so a caller has to compare before using it.
std::uint32_t KX_SLOTCALL not_provided_value(void*) noexcept { return KXCPU_NOT_PROVIDED; }
std::uint32_t KX_SLOTCALL not_provided_address(void*, std::uintptr_t*) noexcept { return KXCPU_NOT_PROVIDED; }
void KX_SLOTCALL ignore_table_get(void*, void*) noexcept {}
void KX_SLOTCALL ignore_work_table_make(void*, const void*, std::uint32_t) noexcept {}
std::uint32_t KX_SLOTCALL not_provided_sequence(void*, std::uint32_t, std::uint32_t*, std::uint32_t*,
                                    std::uint32_t*, std::uint32_t*, std::uint32_t,
                                    std::uint32_t) noexcept {
    return KXCPU_NOT_PROVIDED;
}
void KX_SLOTCALL ignore_work_convert(void*, std::uint32_t, std::uint32_t, DevCode*, std::uint32_t*) noexcept {}
std::uint32_t KX_SLOTCALL not_provided_size_check(void*, const kx_wstr*, DevCode*) noexcept {
    return KXCPU_NOT_PROVIDED;
}
std::uint32_t KX_SLOTCALL not_provided_table_read(void*, std::uint32_t, std::uint32_t,
                                      std::uint32_t*) noexcept {
    return KXCPU_NOT_PROVIDED;
}

}  // namespace

// Kept out of the unnamed namespace because the header declares it for use in other tables.
void KX_SLOTCALL device_check_table_make(void*, std::uintptr_t, std::uintptr_t, std::uintptr_t) noexcept {}

// Filled by position, so the order must match the members of KXCpuOperations. The compiler cannot
// catch a swap of two entries with the same signature, such as 6 and 11.
const KXCpuOperations kBaseOperations = {
    destroy_base,            // 0
    not_provided_request,    // 1 DeviceConvert
    radix_convert,           // 2
    not_provided_check,      // 3 DeviceCheckConvert
    not_provided_check,      // 4 DeviceCheckConvertEX
    not_provided_request,    // 5 DeviceConvertEX
    ignore_table_make2,      // 6 DeviceCheckTableMake2
    device_check_table_make, // 7
    not_provided_value,      // 8 DevicePointTableSizeGet
    not_provided_address,    // 9 DevicePointTableAddressGet
    ignore_table_get,        // 10 DevicePointTableGet
    ignore_work_table_make,  // 11 WorkDeviceTableMake
    not_provided_sequence,   // 12 DeviceSequenceConvert
    ignore_work_convert,     // 13 WorkDeviceConvert
    not_provided_size_check, // 14 DeviceSizeCheckConvert
    not_provided_table_read, // 15 WorkDeviceTableRead
    not_provided_value,      // 16 GetNopCodeData
    set_cpu_data,            // 17
    not_provided_check,      // 18 DeviceCheckConvertNoRangeCheck
    not_provided_check,      // 19 DeviceCheckConvertNoRangeCheckEX
};

}  // namespace kx::plugin
