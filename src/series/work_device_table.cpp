// The work device table: 257 words that the host writes and reads; entry n
// (1 to 128) is words 2n - 1 (its start number) and 2n (its second word).
// Requests that reach outside the table touch only the part inside it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"

namespace {

constexpr std::uint8_t kWorkDeviceCode = 0x3F;
constexpr std::uint32_t kWorkDeviceEntries = 128;

}  // namespace

// Copies size bytes over the start of the table, at most the table's 1028.
void KXCommunicationCPUVA::WorkDeviceTableMake(const void* source, std::uint32_t size) noexcept {
    if (source == nullptr) return;
    std::memcpy(WorkDeviceTable, source, std::min<std::size_t>(size, sizeof WorkDeviceTable));
}

// Copies words index to index + count - 1 that lie inside the table to the
// start of destination (words past word 256 are not copied and their places
// in destination are not written); always 0.
std::uint32_t KXCommunicationCPUVA::WorkDeviceTableRead(std::uint32_t index, std::uint32_t count,
                                                        std::uint32_t* destination) noexcept {
    if (destination == nullptr || index >= kWorkDeviceTableWords) return KXCPU_OK;
    const std::size_t words = std::min<std::uint64_t>(count, kWorkDeviceTableWords - index);
    std::copy_n(WorkDeviceTable + index, words, destination);
    return KXCPU_OK;
}

// An entry outside 1 to 128 writes nothing; a null record or value skips
// that output.
void KXCommunicationCPUVA::WorkDeviceConvert(std::uint32_t entry, std::uint32_t offset,
                                             DevCode* record, std::uint32_t* value) noexcept {
    if (entry < 1 || entry > kWorkDeviceEntries) return;
    const std::uint32_t start_number = WorkDeviceTable[2 * entry - 1];
    if (record != nullptr) {
        record->DeviceCode = kWorkDeviceCode;
        record->ExtDeviceCode = 0;
        record->DeviceNumber = start_number + offset;  // modulo 2^32
        record->ExtNumber = 0;
    }
    if (value != nullptr) *value = WorkDeviceTable[2 * entry];
}
