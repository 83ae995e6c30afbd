#include "designation_writer.hpp"

#include <algorithm>

#include "device_catalog.hpp"

namespace kx::codegen {

void DesignationText::copy_to(char16_t* buffer) const {
    std::copy(units_.begin(), units_.begin() + size_, buffer);
    buffer[size_] = u'\0';
}

void DesignationText::append(std::u16string_view text) {
    for (char16_t c : text) {
        if (size_ + 1 >= units_.size()) return; // keep the NUL; a cut text fails verification
        units_[size_++] = c;
    }
}

void DesignationText::append_number(std::uint64_t value, unsigned radix) {
    std::array<char16_t, 20> digits{};
    std::size_t n = digits.size();
    do {
        const auto digit = static_cast<unsigned>(value % radix);
        digits[--n] = static_cast<char16_t>(digit < 10 ? u'0' + digit : u'A' + digit - 10);
        value /= radix;
    } while (value != 0);
    append({digits.data() + n, digits.size() - n});
}

EDevCode without_prefix_marks(const EDevCode& record) {
    EDevCode plain = record;
    if (plain.ExtDeviceCode == KX_EXT_PREFIXED || plain.ExtDeviceCode == KX_EXT_PREFIXED_D3) {
        plain.ExtDeviceCode = KX_EXT_NONE;
        plain.ExtNumber = 0;
    }
    return plain;
}

namespace {

// What may stand in ExtDeviceCode and ExtNumber before a device: a split file
// register, a qualifier with its number, a qualifier left out (the prefix
// flag), or nothing.
bool qualifies(const EDevCode& record, const Device& device) {
    const bool prefix_flag = record.Flags & KX_EDEV_FLAG_PREFIX;
    const std::uint32_t number = record.ExtNumber;
    if (record.ExtDeviceCode == device.code) {
        // ExtNumber * 65536 + DeviceNumber, written for a number past 16 bits only
        return device.family == Family::FileRegister && !prefix_flag && number >= 1 && number <= 0xFFFF &&
               record.DeviceNumber <= 0xFFFF;
    }
    if (device.family == Family::FileRegister && record.DeviceNumber > 0xFFFF) return false;
    if (const Qualifier* qualifier = qualifier_by_code(record.ExtDeviceCode))
        return qualifier->admits(device.code) && !prefix_flag && number <= kMaxQualifierNumber;
    if (record.ExtDeviceCode != KX_EXT_NONE || number != 0) return false;
    return prefix_flag ? qualifier_admitting(device.code) != nullptr : !device.needs_qualifier();
}

// Writes what the fields of a record that names_a_designation say.
void write_fields(const EDevCode& record, const Device& device, DesignationText& text) {
    std::uint64_t number = record.DeviceNumber;
    if (record.ExtDeviceCode == record.DeviceCode) {
        number += std::uint64_t{record.ExtNumber} << 16;
    } else if (const Qualifier* qualifier = qualifier_by_code(record.ExtDeviceCode)) {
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

}  // namespace

bool names_a_designation(const EDevCode& record) {
    const Device* device = device_by_code(record.DeviceCode);
    if (!device || record.ExtraFlags != 0) return false;
    if (record.Flags & ~(KX_CG_FLAG_BIT | KX_CG_FLAG_INDEX | KX_EDEV_FLAG_PREFIX)) return false;
    // The suffixes: a bit of a word .0 to .F, an index Z0 to Z65535.
    if (record.Flags & KX_CG_FLAG_BIT ? !device->takes_bit_suffix() || record.ExtraByte > 0xF
                                      : record.ExtraByte != 0)
        return false;
    if (record.Flags & KX_CG_FLAG_INDEX ? !device->takes_index_suffix() : record.ExtraWord != 0) return false;
    return qualifies(record, *device);
}

std::uint32_t write_designation(const EDevCode& record, DesignationText& text) {
    text.clear();
    if (!names_a_designation(record)) return KX_CG_BAD_RECORD;
    write_fields(record, *device_by_code(record.DeviceCode), text);
    return 0;
}

}  // namespace kx::codegen
