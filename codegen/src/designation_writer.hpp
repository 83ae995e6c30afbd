// Extended device record back to its canonical designation text.
#ifndef KX_CODEGEN_DESIGNATION_WRITER_HPP
#define KX_CODEGEN_DESIGNATION_WRITER_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kxdevcode.h"

namespace kx::codegen {

// Units of the buffer ChangeEdevToTextcode fills, NUL included.
inline constexpr std::size_t kReverseTextUnits = 128;

// The longest canonical text, "BL4095\\LLV:4294967295Z65535.F" and the like:
// a qualifier with its number and the backslash, a name, a number and both
// suffixes. It fits the buffer with its NUL, so appending never checks.
inline constexpr std::size_t kLongestDesignation = 7 + 4 + 10 + 6 + 2;
static_assert(kLongestDesignation < kReverseTextUnits);

// A canonical text (upper case, numbers in the device's radix without leading
// zeros, the index suffix before the bit suffix), written straight into a
// buffer of kReverseTextUnits units and NUL-terminated there; the units after
// the NUL are not written.
class DesignationText {
public:
    explicit DesignationText(char16_t* buffer) : units_(buffer) { units_[0] = u'\0'; }
    std::u16string_view view() const { return {units_, size_}; }

    void clear() { units_[size_ = 0] = u'\0'; }
    void append(std::u16string_view text);
    void append_number(std::uint64_t value, unsigned radix);

private:
    char16_t* units_;  // the first size_ hold the text, then its NUL
    std::size_t size_ = 0;
};

// The record with the plug-in's marks of an applied number prefix removed: an
// ExtDeviceCode of 0xD8 or 0xDA becomes 0, with ExtNumber 0.
inline EDevCode without_prefix_marks(const EDevCode& record) {
    EDevCode plain = record;
    if (plain.ExtDeviceCode == KX_EXT_PREFIXED || plain.ExtDeviceCode == KX_EXT_PREFIXED_D3) {
        plain.ExtDeviceCode = KX_EXT_NONE;
        plain.ExtNumber = 0;
    }
    return plain;
}

// Whether a designation parses to the record: then its canonical text parses
// back to it byte for byte. The parser's rules, read from the record's side.
bool names_a_designation(const EDevCode& record);

// The canonical text of record. Succeeds (0) only for a record that
// names_a_designation; otherwise KX_CG_BAD_RECORD and an empty text.
std::uint32_t write_designation(const EDevCode& record, DesignationText& text);

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DESIGNATION_WRITER_HPP
