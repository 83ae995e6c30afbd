// Fuzzes the table operations with hostile parameter blocks: the input is a
// block of parameter items whose lengths and identifiers may lie, handed to
// DeviceCheckTableMake2 (with a stated word count of at most what the block
// holds), ParameterBlockSet and DeviceItemExtract; the reference code
// generator library gets the items it selects. The tables must hold what the
// operations promise, nothing may be read outside the block or written
// outside the host's buffers, and a conversion afterwards must run. The work
// device table is written, read and converted at any index.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "support/host_conversion.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::uint8_t kGuard = 0xC5;

std::uint32_t load32(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

const KXSeriesOperations& operations(void* cpu) {
    return *reinterpret_cast<const KXSeriesOperations*>(kxcpu_operations(cpu));
}

void* the_cpu() {
    static void* const cpu = [] {
        require(kx_registry_use_file(KX_FUZZ_REGISTRY) == 0);
        void* made = CommunicationCPUVA();
        require(made != nullptr);
        return made;
    }();
    return cpu;
}

// The table as the host reads it back: exactly its size is copied.
std::vector<std::uint8_t> table_of(void* cpu) {
    const std::uint32_t size = DevicePointTableSizeGet(cpu);
    std::vector<std::uint8_t> copy(size + 16, kGuard);
    DevicePointTableGet(cpu, copy.data());
    for (std::size_t i = size; i < copy.size(); ++i) require(copy[i] == kGuard);
    copy.resize(size);
    std::uintptr_t address = 1;
    require(DevicePointTableAddressGet(cpu, &address) == KXCPU_OK);
    if (address != 0) require(std::memcmp(reinterpret_cast<const void*>(address), copy.data(), size) == 0);
    return copy;
}

// Every listed item lies whole inside the block, on a word.
void check_items(const std::uint8_t* items, std::uint32_t words) {
    std::uint32_t count = 99;
    const void** raw = nullptr;
    const std::uint32_t result = operations(the_cpu()).DeviceItemExtract(the_cpu(), words, items, &count, &raw);
    const kx::TaskPtr<const void*[]> list(raw);
    require(result == KXCPU_OK);
    require((count == 0) == (list == nullptr));
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto* item = static_cast<const std::uint8_t*>(list[i]);
        require(item >= items && (item - items) % 2 == 0);
        const std::uint64_t offset = static_cast<std::uint64_t>(item - items) / 2;
        require(offset + 3 <= words && offset + load32(item) <= words);
    }
}

void convert(void* cpu, const char* designation) {
    const kx::WString text = kx::WString::from_utf8(designation);
    kx::test::HostConversion(text.get(), 100).run(cpu, KXCPU_KIND_DETAIL);
}

void work_device_table(void* cpu, const std::uint8_t* data, std::size_t size) {
    if (size < 8) return;
    const std::uint32_t index = load32(data) % 300;
    const std::uint32_t count = load32(data + 4) % 300;
    WorkDeviceTableMake(cpu, data, static_cast<std::uint32_t>(size));
    std::vector<std::uint32_t> read(count + 4, 0xC5C5C5C5u);
    require(WorkDeviceTableRead(cpu, index, count, read.data()) == KXCPU_OK);
    const std::size_t inside = index < 257 ? std::min<std::size_t>(count, 257 - index) : 0;
    for (std::size_t i = inside; i < read.size(); ++i) require(read[i] == 0xC5C5C5C5u);
    DevCode record;
    std::uint32_t value = 0;
    WorkDeviceConvert(cpu, index, count, &record, &value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    void* cpu = the_cpu();
    if (size < 5) return 0;
    // Byte 0: the CPU type's class; then the block: a stated word count and
    // the items, in a buffer of exactly its size.
    const std::uint32_t cpu_types[] = {0x201, 0x210, 0x1010, 0x1041};
    const std::uint32_t cpu_type = cpu_types[data[0] % 4];
    ++data;
    --size;
    const auto held = static_cast<std::uint32_t>((size - 4) / 2);
    const std::uint32_t stated = std::min(load32(data), held);
    std::vector<std::uint8_t> block(data, data + 4 + 2 * static_cast<std::size_t>(held));
    std::memcpy(block.data(), &stated, 4);
    block.shrink_to_fit();

    DeviceCheckTableMake2(cpu, block.data(), cpu_type);
    const std::vector<std::uint8_t> table = table_of(cpu);
    require(table.size() >= 4 && table.size() <= 4 + 2 * static_cast<std::size_t>(stated));
    require(load32(table.data() + table.size() - 4) == 0xFFFFFFFFu);
    convert(cpu, "D100");
    convert(cpu, "ZR123456");

    // The items without the count, whole or cut at any byte.
    const std::uint8_t* items = block.data() + 4;
    const auto item_bytes = static_cast<std::uint32_t>(2 * held);
    const std::uint32_t cut = held == 0 ? 0 : stated % (item_bytes + 1);
    for (const std::uint32_t bytes : {item_bytes, cut}) {
        std::vector<std::uint8_t> exact(items, items + bytes);
        exact.shrink_to_fit();
        operations(cpu).ParameterBlockSet(cpu, exact.data(), bytes, 0, 0);
        const std::vector<std::uint8_t> copy = table_of(cpu);
        require(copy.size() == bytes && std::equal(copy.begin(), copy.end(), exact.begin()));
        check_items(exact.data(), bytes / 2);
        convert(cpu, "M100");
    }
    work_device_table(cpu, data, size);
    return 0;
}
