// Point counts of the devices, from the defaults and the device points items
// that Open and SetParameterBlock receive; the range answers built on them.
#ifndef KX_CODEGEN_DEVICE_POINTS_HPP
#define KX_CODEGEN_DEVICE_POINTS_HPP

#include <array>
#include <cstdint>

#include "device_catalog.hpp"
#include "kxcodegen.h"
#include "kxcodegen_reference.h"
#include "kxdevcode.h"

namespace kx::codegen {

class DevicePoints {
public:
    DevicePoints(); // the defaults

    // Back to the defaults, then every device points item among items (null
    // entries and other identifiers are skipped), in order: a later entry for
    // a device replaces an earlier one.
    void load(const void* const* items, std::uint32_t count);

    // The device's point count; KX_CG_POINTS_NO_RANGE when it has no range.
    std::uint32_t points(std::uint8_t device_code) const { return points_[device_code]; }

    // CheckEDeviceRange: outside is set when the number (for a split file
    // register ExtNumber * 65536 + DeviceNumber) or the index register number
    // lies at or past the points. 0 or KX_CG_BAD_RECORD. (In the header, as
    // read: each conversion asks one of them.)
    std::uint32_t check(const EDevCode& record, bool& outside) const {
        outside = true;
        if (!device_by_code(record.DeviceCode)) return KX_CG_BAD_RECORD;
        std::uint64_t number = record.DeviceNumber;
        if (record.ExtDeviceCode == record.DeviceCode) number += std::uint64_t{record.ExtNumber} << 16;
        outside = at_or_past(number, points_[record.DeviceCode]) ||
                  ((record.Flags & KX_CG_FLAG_INDEX) && at_or_past(record.ExtraWord, points_[kIndexRegisterCode]));
        return 0;
    }

    // ReadEDeviceRange: bound := the device's points, extension := 0; 0, or
    // KX_GEN_NO_RANGE (both 0) for a device without range, or KX_CG_BAD_RECORD.
    std::uint32_t read(const EDevCode& record, std::int64_t& bound, std::int64_t& extension) const {
        bound = 0;
        extension = 0;
        if (!device_by_code(record.DeviceCode)) return KX_CG_BAD_RECORD;
        const std::uint32_t device_points = points_[record.DeviceCode];
        if (device_points == kNoRange) return KX_GEN_NO_RANGE;
        bound = device_points;
        return 0;
    }

private:
    static constexpr std::uint8_t kIndexRegisterCode = 0x60; // Z
    static bool at_or_past(std::uint64_t number, std::uint32_t points) {
        return points != kNoRange && number >= points;
    }

    void reset();
    void apply_item(const unsigned char* item);

    std::array<std::uint32_t, 256> points_{};
};

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DEVICE_POINTS_HPP
