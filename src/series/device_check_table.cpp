// The device check table: built from the device items of the host's
// parameter block (DeviceCheckTableMake2) or copied whole from the host's
// items (ParameterBlockSet), and read back by the host.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "series/communication_cpu_va.hpp"
#include "series/parameter_items.hpp"

namespace {

using kx::series::for_each_device_item;

// The list that DeviceItemExtract hands out: task memory, as a host that
// calls operation 21 frees it.
using DeviceItemList = kx::TaskPtr<const void*[]>;

using TablePtr = kx::series::OwnedPtr<std::uint8_t[]>;

constexpr std::uint8_t kEndMarker[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// A new table of the given size, or null when memory runs out. Its size must
// fit DeviceCheckTableSize.
std::uint8_t* allocate_table(std::uint64_t bytes) noexcept {
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    return new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)];
}

}  // namespace

std::uint32_t KXCommunicationCPUVA::DeviceItemExtract(std::uint32_t word_count, const void* items,
                                                      std::uint32_t* count,
                                                      const void*** list) noexcept {
    if (count != nullptr) *count = 0;
    if (list != nullptr) *list = nullptr;
    if (word_count == 0 || items == nullptr || count == nullptr || list == nullptr) return KXCPU_OK;

    // Counted first, so that the list is one allocation of the exact size
    // however many items match.
    std::size_t selected = 0;
    for_each_device_item(word_count, items, [&](const std::uint8_t*, std::uint32_t) { ++selected; });
    if (selected == 0) return KXCPU_OK;
    if (selected > std::numeric_limits<std::size_t>::max() / sizeof(const void*))
        return KXCPU_NO_MEMORY_ITEMS;

    auto* array = static_cast<const void**>(kx_task_alloc(selected * sizeof(const void*)));
    if (array == nullptr) return KXCPU_NO_MEMORY_ITEMS;
    std::size_t next = 0;
    for_each_device_item(word_count, items,
                         [&](const std::uint8_t* item, std::uint32_t) { array[next++] = item; });
    *list = array;
    *count = static_cast<std::uint32_t>(selected);  // at most one item per word
    return KXCPU_OK;
}

void KXCommunicationCPUVA::DeviceCheckTableMake2(const void* parameter_block,
                                                 std::uint32_t cpu_type) noexcept {
    std::uint32_t word_count = 0;
    const std::uint8_t* items = nullptr;
    if (parameter_block != nullptr) {
        word_count = kx::series::load_le32(static_cast<const std::uint8_t*>(parameter_block));
        items = static_cast<const std::uint8_t*>(parameter_block) + 4;
    }

    // The block may be the table itself (a host re-applying the address of
    // DevicePointTableAddressGet): the old table stays alive until Open has
    // read the items that point into it.
    const TablePtr old_table = std::move(DeviceCheckTable);
    DeviceCheckTableSize = 0;

    // The table holds what the walk selects and the end marker; sizing it by
    // the walk, not by the word count the host states, keeps a large stated
    // count from asking for gigabytes.
    std::uint64_t item_bytes = 0;
    for_each_device_item(word_count, items,
                         [&](const std::uint8_t*, std::uint32_t length) { item_bytes += 2ull * length; });
    DeviceCheckTable.reset(allocate_table(item_bytes + sizeof kEndMarker));
    if (!DeviceCheckTable) {
        GeneratorBridge->Open(cpu_type, nullptr, 0);
        return;
    }

    std::uint32_t count = 0;
    const void** raw_list = nullptr;
    DeviceItemExtract(word_count, items, &count, &raw_list);  // on failure: no items
    const DeviceItemList list(raw_list);

    std::uint8_t* next = DeviceCheckTable.get();
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto* item = static_cast<const std::uint8_t*>(list[i]);
        const std::size_t bytes = 2 * static_cast<std::size_t>(kx::series::load_le32(item));
        next = std::copy_n(item, bytes, next);
    }
    std::copy_n(kEndMarker, sizeof kEndMarker, next);
    DeviceCheckTableSize =
        static_cast<std::uint32_t>(next - DeviceCheckTable.get() + sizeof kEndMarker);

    // The items handed on are those in the host's block, not the copies.
    GeneratorBridge->Open(cpu_type, list.get(), count);
}

void KXCommunicationCPUVA::ParameterBlockSet(const void* block, std::uint32_t size, std::uintptr_t,
                                             std::uintptr_t) noexcept {
    if (block == nullptr) size = 0;  // no items: an empty table and an empty item list
    // The block may be the table itself: it is copied, walked and handed on
    // before the old table goes.
    const TablePtr old_table = std::move(DeviceCheckTable);
    DeviceCheckTableSize = size;
    DeviceCheckTable.reset(allocate_table(size));
    if (!DeviceCheckTable) {
        DeviceCheckTableSize = 0;
        return;
    }
    if (size != 0) std::memcpy(DeviceCheckTable.get(), block, size);

    std::uint32_t count = 0;
    const void** raw_list = nullptr;
    DeviceItemExtract(size / 2, block, &count, &raw_list);
    const DeviceItemList list(raw_list);
    GeneratorBridge->SetParameterBlock(list.get(), count);
}

std::uint32_t KXCommunicationCPUVA::DevicePointTableSizeGet() noexcept { return DeviceCheckTableSize; }

std::uint32_t KXCommunicationCPUVA::DevicePointTableAddressGet(std::uintptr_t* address) noexcept {
    if (address != nullptr) *address = reinterpret_cast<std::uintptr_t>(DeviceCheckTable.get());
    return KXCPU_OK;
}

// Every table holds at least DeviceCheckTableSize bytes. Before any table is
// made the object reports 232 bytes and holds no buffer: the host then gets
// that many zero bytes, what the reserved area holds.
void KXCommunicationCPUVA::DevicePointTableGet(void* destination) noexcept {
    if (destination == nullptr) return;
    if (DeviceCheckTable) {
        std::memcpy(destination, DeviceCheckTable.get(), DeviceCheckTableSize);
    } else {
        std::memset(destination, 0, std::min<std::size_t>(DeviceCheckTableSize, sizeof Reserved));
    }
}
