#include "designation_writer.hpp"

#include <algorithm>
#include <cstring>

#include "designation_parser.hpp"
#include "device_catalog.hpp"

namespace kx::codegen {

void DesignationText::copy_to(char16_t* buffer) const {
    std::copy(units_.begin(), units_.begin() + size_, buffer);
    std::fill(buffer + size_, buffer + kReverseTextUnits, u'\0');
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

// Writes what the record's fields say; whether that text stands for exactly
// this record is for the caller to verify.
bool write_fields(const EDevCode& record, DesignationText& text) {
    const Device* device = device_by_code(record.DeviceCode);
    if (!device) return false;

    std::uint64_t number = record.DeviceNumber;
    if (record.ExtDeviceCode == record.DeviceCode) {
        number += std::uint64_t{record.ExtNumber} << 16;
    } else if (const Qualifier* qualifier = qualifier_by_code(record.ExtDeviceCode)) {
        text.append(qualifier->name);
        text.append_number(record.ExtNumber, qualifier->radix);
        text.append(u"\\");
    } else if (record.ExtDeviceCode == KX_EXT_NONE && (record.Flags & KX_EDEV_FLAG_PREFIX)) {
        const Qualifier* qualifier = qualifier_admitting(device->code);
        if (!qualifier) return false;
        text.append(qualifier->name);
        text.append(u"\\");
    }

    text.append(device->name);
    text.append_number(number, device->radix);
    if (record.Flags & KX_CG_FLAG_INDEX) {
        text.append(u"Z");
        text.append_number(record.ExtraWord, 10);
    }
    if (record.Flags & KX_CG_FLAG_BIT) {
        text.append(u".");
        text.append_number(record.ExtraByte, 16);
    }
    return true;
}

}  // namespace

std::uint32_t write_designation(const EDevCode& record, DesignationText& text) {
    text.clear();
    EDevCode parsed{};
    if (!write_fields(record, text) || parse_canonical(text.view(), parsed) != 0 ||
        std::memcmp(&parsed, &record, sizeof record) != 0) {
        text.clear();
        return KX_CG_BAD_RECORD;
    }
    return 0;
}

}  // namespace kx::codegen
