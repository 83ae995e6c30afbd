// The operation table of the series object and of each model class.
#ifndef KX_SERIES_OPERATION_TABLE_HPP
#define KX_SERIES_OPERATION_TABLE_HPP

#include "plugin/communication_cpu.hpp"
#include "plugin/operation_slot.hpp"
#include "series/communication_cpu_va.hpp"

namespace kx::series {

// The series operations with Cpu's own destructor in slot 0; slots 2, 7 and
// 17 are the base object's.
template <class Cpu>
constexpr KXSeriesOperations make_operations() {
    using plugin::Slot;
    using VA = KXCommunicationCPUVA;
    // The values are matched to members by position, so the order here is the contract. The inner
    // braces fill the 20 base slots, numbered 0 to 19, and the eleven series operations follow
    // them. Several entries share one function type, for instance EDeviceConvert and
    // EDeviceDetailConvert, so swapping them still compiles and DeviceConvert would then dispatch
    // a request kind to the wrong conversion.
    return {
        {
            plugin::destroy<Cpu>,
            Slot<VA, &VA::DeviceConvert>::call,
            plugin::radix_convert,
            Slot<VA, &VA::DeviceCheckConvert>::call,
            Slot<VA, &VA::DeviceCheckConvertEX>::call,
            Slot<VA, &VA::DeviceConvertEX>::call,
            Slot<VA, &VA::DeviceCheckTableMake2>::call,
            plugin::device_check_table_make,
            Slot<VA, &VA::DevicePointTableSizeGet>::call,
            Slot<VA, &VA::DevicePointTableAddressGet>::call,
            Slot<VA, &VA::DevicePointTableGet>::call,
            Slot<VA, &VA::WorkDeviceTableMake>::call,
            Slot<VA, &VA::DeviceSequenceConvert>::call,
            Slot<VA, &VA::WorkDeviceConvert>::call,
            Slot<VA, &VA::DeviceSizeCheckConvert>::call,
            Slot<VA, &VA::WorkDeviceTableRead>::call,
            Slot<VA, &VA::GetNopCodeData>::call,
            plugin::set_cpu_data,
            Slot<VA, &VA::DeviceCheckConvertNoRangeCheck>::call,
            Slot<VA, &VA::DeviceCheckConvertNoRangeCheckEX>::call,
        },
        Slot<VA, &VA::ParameterBlockSet>::call,
        Slot<VA, &VA::DeviceItemExtract>::call,
        Slot<VA, &VA::ExtendedFileRegisterConvert>::call,
        Slot<VA, &VA::EDeviceConvert>::call,
        Slot<VA, &VA::EDeviceConvertEX>::call,
        Slot<VA, &VA::EDeviceDetailConvert>::call,
        Slot<VA, &VA::EDeviceTextConvert>::call,
        Slot<VA, &VA::PointCountSplit>::call,
        Slot<VA, &VA::EDeviceConvertNoRangeCheck>::call,
        Slot<VA, &VA::EDeviceConvertNoRangeCheckEX>::call,
        Slot<VA, &VA::EDeviceDetailConvertNoRangeCheck>::call,
    };
}

// One constant table for each Cpu, differing from the others only in the destructor of slot 0. As
// an inline constexpr variable it is built at compile time and has a single address across the
// program, so an object may point to it during static initialization and for as long as it lives.
template <class Cpu>
inline constexpr KXSeriesOperations kOperations = make_operations<Cpu>();

}  // namespace kx::series

#endif  // KX_SERIES_OPERATION_TABLE_HPP
