// KXCommunicationCPU: the root of the CPU objects. It holds the address of
// the object's operation table and nothing else; the plain base object answers
// every operation with its default.
#ifndef KX_PLUGIN_COMMUNICATION_CPU_HPP
#define KX_PLUGIN_COMMUNICATION_CPU_HPP

#include <cstdint>
#include <new>

#include "kxcpu_plc_va.h"

namespace kx::plugin {
// The table of a plain base object.
extern const KXCpuOperations kBaseOperations;
}  // namespace kx::plugin

struct KXCommunicationCPU {
    const KXCpuOperations* operations = &kx::plugin::kBaseOperations;
};

namespace kx::plugin {

// The operations that every class shares unchanged.
std::uint32_t KX_SLOTCALL radix_convert(void* cpu, kx_wstr text, std::int32_t radix,
                            std::int32_t* number) noexcept;
std::uint32_t KX_SLOTCALL set_cpu_data(void* cpu, std::uint32_t key, void* record) noexcept;
void KX_SLOTCALL device_check_table_make(void* cpu, std::uintptr_t a, std::uintptr_t b,
                             std::uintptr_t d) noexcept;

// Operation 0 for an object of class Cpu made by new.
template <class Cpu>
void* KX_SLOTCALL destroy(void* cpu, std::uint32_t flag) noexcept {
    auto* object = static_cast<Cpu*>(cpu);
    object->~Cpu();
    if (flag & 1u) ::operator delete(cpu);
    return cpu;
}

// A factory: the new object, or null when memory runs out or the constructor
// throws (nothing is left allocated then).
template <class Cpu>
void* create() noexcept {
    try {
        return new Cpu;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace kx::plugin

#endif  // KX_PLUGIN_COMMUNICATION_CPU_HPP
