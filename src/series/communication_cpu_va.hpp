// KXCommunicationCPUVA: the CPU object of the controller series. It owns a
// generator bridge and the device check table, keeps the work device table
// and the NOP code, and carries the conversions of device text.
#ifndef KX_SERIES_COMMUNICATION_CPU_VA_HPP
#define KX_SERIES_COMMUNICATION_CPU_VA_HPP

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "bridge/code_generator_w.hpp"
#include "kxcpu_plc_va.h"
#include "plugin/communication_cpu.hpp"
#include "series/model_limits.hpp"
#include "series/owned_ptr.hpp"

namespace kx::series {

// The six extended conversions (operations 23 to 25 and 28 to 30); each is
// one policy of the same sequence of steps.
enum class ExtendedConversion {
    Kind,                // EDeviceConvert
    KindEX,              // EDeviceConvertEX
    Detail,              // EDeviceDetailConvert
    KindNoRangeCheck,    // EDeviceConvertNoRangeCheck
    KindNoRangeCheckEX,  // EDeviceConvertNoRangeCheckEX
    DetailNoRangeCheck,  // EDeviceDetailConvertNoRangeCheck
};

// The four check-converts (operations 3, 4, 18, 19).
enum class CheckConversion {
    Check,               // DeviceCheckConvert
    CheckEX,             // DeviceCheckConvertEX
    CheckNoRangeCheck,   // DeviceCheckConvertNoRangeCheck
    CheckNoRangeCheckEX, // DeviceCheckConvertNoRangeCheckEX
};

}  // namespace kx::series

// The object begins with a KXCommunicationCPU (the operation table word), so
// the address of either is the CPU object; every field stays standard-layout
// so that its offset is part of the pinned layout.
class KXCommunicationCPUVA {
public:
    KXCommunicationCPUVA();
    ~KXCommunicationCPUVA();
    KXCommunicationCPUVA(const KXCommunicationCPUVA&) = delete;
    KXCommunicationCPUVA& operator=(const KXCommunicationCPUVA&) = delete;

    static constexpr std::uint32_t kInitialDeviceCheckTableSize = 232;
    static constexpr std::size_t kWorkDeviceTableWords = 257;
    static constexpr std::uint32_t kDefaultNopCode = 0x5D400000u;

    // The fields, in their binary order.
    KXCommunicationCPU Base;
    std::int32_t ExtFileRegisterBlockLimit = kx::series::kSeriesLimits.block_limit;
    std::int32_t FileRegisterPointLimit = kx::series::kSeriesLimits.point_limit;
    std::uint32_t NopCode = 0;
    std::uint32_t DeviceCheckTableSize = kInitialDeviceCheckTableSize;
    kx::series::OwnedPtr<std::uint8_t[]> DeviceCheckTable;
    std::uint8_t Reserved[232] = {};
    kx::series::OwnedPtr<KXCodeGeneratorW> GeneratorBridge;
    std::uint32_t WorkDeviceTable[kWorkDeviceTableWords] = {};

    // ---- Operations (numbers are the slots of the operation table) ----
    std::uint32_t DeviceConvert(DeviceConvertRequest* request) noexcept;                // 1
    std::uint32_t DeviceCheckConvert(DeviceCheckConvertRequest* request) noexcept;      // 3
    std::uint32_t DeviceCheckConvertEX(DeviceCheckConvertRequest* request) noexcept;    // 4
    std::uint32_t DeviceConvertEX(DeviceConvertRequest* request) noexcept;              // 5
    void DeviceCheckTableMake2(const void* parameter_block, std::uint32_t cpu_type) noexcept; // 6
    std::uint32_t DevicePointTableSizeGet() noexcept;                                   // 8
    std::uint32_t DevicePointTableAddressGet(std::uintptr_t* address) noexcept;         // 9
    void DevicePointTableGet(void* destination) noexcept;                               // 10
    void WorkDeviceTableMake(const void* source, std::uint32_t size) noexcept;          // 11
    std::uint32_t DeviceSequenceConvert(std::uint32_t first, std::uint32_t* word0,
                                        std::uint32_t* word1, std::uint32_t* word2,
                                        std::uint32_t* word3, std::uint32_t sixth,
                                        std::uint32_t seventh) noexcept;                // 12
    void WorkDeviceConvert(std::uint32_t entry, std::uint32_t offset, DevCode* record,
                           std::uint32_t* value) noexcept;                              // 13
    std::uint32_t DeviceSizeCheckConvert(const kx_wstr* text, DevCode* record) noexcept; // 14
    std::uint32_t WorkDeviceTableRead(std::uint32_t index, std::uint32_t count,
                                      std::uint32_t* destination) noexcept;             // 15
    std::uint32_t GetNopCodeData() noexcept;                                            // 16
    std::uint32_t DeviceCheckConvertNoRangeCheck(DeviceCheckConvertRequest* request) noexcept;   // 18
    std::uint32_t DeviceCheckConvertNoRangeCheckEX(DeviceCheckConvertRequest* request) noexcept; // 19
    void ParameterBlockSet(const void* block, std::uint32_t size, std::uintptr_t third,
                           std::uintptr_t fourth) noexcept;                             // 20
    std::uint32_t DeviceItemExtract(std::uint32_t word_count, const void* items,
                                    std::uint32_t* count, const void*** list) noexcept; // 21
    std::uint32_t ExtendedFileRegisterConvert(kx_wstr* text, std::int32_t* count) noexcept; // 22
    std::uint32_t EDeviceConvert(const kx_wstr* text, void* record, std::int32_t* count,
                                 std::uint32_t* access_size, std::uint32_t* address_word) noexcept; // 23
    std::uint32_t EDeviceConvertEX(const kx_wstr* text, void* record, std::int32_t* count,
                                   std::uint32_t* access_size,
                                   std::uint32_t* address_word) noexcept;               // 24
    std::uint32_t EDeviceDetailConvert(const kx_wstr* text, void* record, std::int32_t* count,
                                       std::uint32_t* access_size,
                                       std::uint32_t* address_word) noexcept;           // 25
    std::uint32_t EDeviceTextConvert(const EDevCode* record, kx_wstr* text) noexcept;   // 26
    std::uint32_t PointCountSplit(const char16_t* text, std::int32_t* prefix,
                                  kx_wstr* rest) noexcept;                              // 27
    std::uint32_t EDeviceConvertNoRangeCheck(const kx_wstr* text, void* record,
                                             std::int32_t* count, std::uint32_t* access_size,
                                             std::uint32_t* address_word) noexcept;     // 28
    std::uint32_t EDeviceConvertNoRangeCheckEX(const kx_wstr* text, void* record,
                                               std::int32_t* count, std::uint32_t* access_size,
                                               std::uint32_t* address_word) noexcept;   // 29
    std::uint32_t EDeviceDetailConvertNoRangeCheck(const kx_wstr* text, void* record,
                                                   std::int32_t* count,
                                                   std::uint32_t* access_size,
                                                   std::uint32_t* address_word) noexcept; // 30

protected:
    // For the model classes: the same object with another operation table.
    explicit KXCommunicationCPUVA(const KXSeriesOperations* operations);
};

#endif  // KX_SERIES_COMMUNICATION_CPU_VA_HPP
