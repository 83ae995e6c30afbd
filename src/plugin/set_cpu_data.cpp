// The plug-in's half of the SetCpuData handshake: the agreed answers of the
// public header, written field by field into the host's record.
#include <cstdint>

#include "kxcpu_plc_va.h"
#include "plugin/communication_cpu.hpp"

namespace kx::plugin {

std::uint32_t KX_SLOTCALL set_cpu_data(void*, std::uint32_t key, void* record) noexcept {
    if (record == nullptr) return KXCPU_OK;
    auto* bytes = static_cast<std::uint8_t*>(record);
    for (const KXHandshakeAnswer& answer : kxcpu_handshake_answers) {
        if (answer.Key != key) continue;
        for (std::uint32_t f = 0; f < answer.FieldCount; ++f) {
            const KXHandshakeField& field = answer.Fields[f];
            for (unsigned b = 0; b < field.Width; ++b)
                bytes[field.Offset + b] = static_cast<std::uint8_t>(field.Value >> (8 * b));
        }
    }
    return KXCPU_OK;
}

}  // namespace kx::plugin
