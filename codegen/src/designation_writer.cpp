#include "designation_writer.hpp"

#include <algorithm>

#include "device_catalog.hpp"

namespace kx::codegen {

// (No bound to check: a record that names a designation has a text of at most
// kLongestDesignation units.)
void DesignationText::append(std::u16string_view text) {
    std::size_t at = size_;
    for (const char16_t c : text) units_[at++] = c;
    units_[size_ = at] = u'\0';
}

// The digits go straight to their places, counted first.
void DesignationText::append_number(std::uint64_t value, unsigned radix) {
    std::size_t end = size_ + 1;
    for (std::uint64_t rest = value / radix; rest != 0; rest /= radix) ++end;
    units_[size_ = end] = u'\0';
    constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
    do {
        units_[--end] = kDigits[value % radix];
        value /= radix;
    } while (value != 0);
}

namespace {

// What may stand in ExtDeviceCode and ExtNumber before a device: a split file
// register, a qualifier with its number, a qualifier left out (the prefix
// flag), or nothing.
bool qualifies(const EDevCode& record, const Device& device) {
    const bool prefix_flag = record.Flags & KX_EDEV_FLAG_PREFIX;
    const std::uint32_t number = record.ExtNumber;
    if (record.ExtDeviceCode == KX_EXT_NONE) {
        if (number != 0 || (device.family == Family::FileRegister && record.DeviceNumber > 0xFFFF)) return false;
        return prefix_flag ? qualifier_admitting(device.code) != nullptr : !device.needs_qualifier();
    }
    if (record.ExtDeviceCode == device.code) {
        // ExtNumber * 65536 + DeviceNumber, written for a number past 16 bits only
        return device.family == Family::FileRegister && !prefix_flag && number >= 1 && number <= 0xFFFF &&
               record.DeviceNumber <= 0xFFFF;
    }
    const Qualifier* qualifier = qualifier_by_code(record.ExtDeviceCode);
    return qualifier && qualifier->admits(device.code) && !prefix_flag && number <= kMaxQualifierNumber;
}

// Writes what the fields of a record that names_a_designation say.
void write_fields(const EDevCode& record, const Device& device, DesignationText& text) {
    std::uint64_t number = record.DeviceNumber;
    if (record.ExtDeviceCode == record.DeviceCode) {
        number += std::uint64_t{record.ExtNumber} << 16;
    } else if (record.ExtDeviceCode != KX_EXT_NONE) {
        const Qualifier* qualifier = qualifier_by_code(record.ExtDeviceCode);
        text.append(qualifier->name);
        text.append_number(record.ExtNumber, qualifier->radix);
        text.append(u"\\");
    } else if (record.Flags & KX_EDEV_FLAG_PREFIX) {
        text.append(qualifier_admitting(device.code)->name);
        text.append(u"\\");
    }

    text.append(device.name);
    text.append_number(number, device.radix);
    if (record.Flags & KX_CG_FLAG_INDEX) {
        text.append(u"Z");
        text.append_number(record.ExtraWord, 10);
    }
    if (record.Flags & KX_CG_FLAG_BIT) {
        text.append(u".");
        text.append_number(record.ExtraByte, 16);
    }
}

// The device of a record that names a designation; null for any other record.
const Device* designated_device(const EDevCode& record) {
    const Device* device = device_by_code(record.DeviceCode);
    if (!device || record.ExtraFlags != 0) return nullptr;
    if (record.Flags & ~(KX_CG_FLAG_BIT | KX_CG_FLAG_INDEX | KX_EDEV_FLAG_PREFIX)) return nullptr;
    // The suffixes: a bit of a word .0 to .F, an index Z0 to Z65535.
    if (record.Flags & KX_CG_FLAG_BIT ? !device->takes_bit_suffix() || record.ExtraByte > 0xF
                                      : record.ExtraByte != 0)
        return nullptr;
    if (record.Flags & KX_CG_FLAG_INDEX ? !device->takes_index_suffix() : record.ExtraWord != 0) return nullptr;
    return qualifies(record, *device) ? device : nullptr;
}

}  // namespace

bool names_a_designation(const EDevCode& record) { return designated_device(record) != nullptr; }

// Flattened: the record's checks and the writing become one function, so that
// a short text does not pay a call for each helper.
[[gnu::flatten]] std::uint32_t write_designation(const EDevCode& record, DesignationText& text) {
    text.clear();
    const Device* device = designated_device(record);
    if (!device) return KX_CG_BAD_RECORD;
    write_fields(record, *device, text);
    return 0;
}

}  // namespace kx::codegen
