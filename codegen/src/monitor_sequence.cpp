/*
 * Validates the whole list in one pass and changes it in a second, so a late bad record cannot
 * leave it half rewritten.
 */
#include "monitor_sequence.hpp"

#include "designation_writer.hpp"
#include "device_catalog.hpp"

namespace kx::codegen {

std::uint32_t rewrite_for_monitor(EDevCode* list, std::uint32_t count) {
    if (count == 0) return 0;
    if (!list) return KX_CG_NULL_ARGUMENT;
    for (std::uint32_t n = 0; n < count; ++n)
        if (!names_a_designation(without_prefix_marks(list[n]))) return KX_CG_BAD_RECORD;
    for (std::uint32_t n = 0; n < count; ++n) {
        EDevCode& record = list[n];
        // The lookup is used untested, relying on the first pass. Bit number 26 becomes 16.
        if (device_by_code(record.DeviceCode)->family == Family::Bit) record.DeviceNumber &= ~0xFu;
        if (record.Flags & KX_CG_FLAG_BIT) {
            record.Flags &= static_cast<std::uint16_t>(~KX_CG_FLAG_BIT);
            record.ExtraByte = 0;
        }
    }
    return 0;
}

}  // namespace kx::codegen
