/*
 * Builds and tears down the CPU object, then pins its binary layout. The public constructor
 * delegates to the protected one with the series' own operation table; model classes pass another
 * table to the same constructor.
 */
#include "series/communication_cpu_va.hpp"

#include "series/models.hpp"
#include "series/operation_table.hpp"

KXCommunicationCPUVA::KXCommunicationCPUVA() : KXCommunicationCPUVA(&kx::series::kOperations<KXCommunicationCPUVA>) {}

// Only the address of the table's Base part is kept, so the table has to outlive the object.
KXCommunicationCPUVA::KXCommunicationCPUVA(const KXSeriesOperations* operations)
    : Base{&operations->Base}, GeneratorBridge(new KXCodeGeneratorW) {}

KXCommunicationCPUVA::~KXCommunicationCPUVA() {
    if (GeneratorBridge) {
        // Close needs the bridge alive, so it comes before the reset that gives it up.
        GeneratorBridge->Close();
        GeneratorBridge.reset();
    }
    DeviceCheckTable.reset();
}

// The binary layout of the object, as hosts of the i386 build see it.
static_assert(std::is_standard_layout_v<KXCommunicationCPUVA>);
static_assert(offsetof(KXCommunicationCPUVA, Base) == 0, "the operation table comes first");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(KXCommunicationCPUVA, ExtFileRegisterBlockLimit) == 4);
static_assert(offsetof(KXCommunicationCPUVA, FileRegisterPointLimit) == 8);
static_assert(offsetof(KXCommunicationCPUVA, NopCode) == 12);
static_assert(offsetof(KXCommunicationCPUVA, DeviceCheckTableSize) == 16);
static_assert(offsetof(KXCommunicationCPUVA, DeviceCheckTable) == 20);
static_assert(offsetof(KXCommunicationCPUVA, Reserved) == 24);
// Reserved fills the gap: 24 + 232 bytes = 256.
static_assert(offsetof(KXCommunicationCPUVA, GeneratorBridge) == 256);
static_assert(offsetof(KXCommunicationCPUVA, WorkDeviceTable) == 260);
// 260 + 257 words of 4 bytes = 1288, so no padding follows the work device table.
static_assert(sizeof(KXCommunicationCPUVA) == 1288);
static_assert(sizeof(KXCommunicationCPUVN70) == sizeof(KXCommunicationCPUVA), "models add no field");
#endif
