#include "designation_parser.hpp"

#include <array>

#include "device_catalog.hpp"
#include "digits.hpp"

namespace kx::codegen {
namespace {

constexpr bool is_letter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
constexpr bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Each ASCII character that may appear in a designation, in upper case; 0 for
// every other one.
inline constexpr auto kDesignationCharacters = [] {
    std::array<char16_t, 128> upper{};
    for (char16_t c = 0; c < upper.size(); ++c) {
        if (is_letter(c) || is_digit(c) || c == u'\\' || c == u'.' || c == u':')
            upper[c] = c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
    }
    return upper;
}();

// The part before the backslash: a qualifier name and its number, or the name
// alone (the number prefix will supply it).
std::uint32_t read_qualifier(std::u16string_view head, EDevCode& record,
                             const Qualifier*& qualifier) {
    for (const Qualifier& candidate : kQualifiers) {
        if (!head.starts_with(candidate.name)) continue;
        const std::u16string_view number = head.substr(candidate.name.size());
        qualifier = &candidate;
        if (number.empty()) {
            record.Flags |= KX_EDEV_FLAG_PREFIX;
            return 0;
        }
        const DigitRun run = read_digits(number, candidate.radix, kMaxQualifierNumber);
        if (run.length != number.size()) return KX_CG_BAD_NUMBER;
        if (run.overflow) return KX_CG_NUMBER_OVERFLOW;
        record.ExtDeviceCode = candidate.code;
        record.ExtNumber = static_cast<std::uint32_t>(run.value);
        return 0;
    }
    return KX_CG_BAD_QUALIFIER;
}

void store_number(const Device& device, std::uint32_t number, EDevCode& record) {
    if (device.family == Family::FileRegister && number > 0xFFFF) {
        // The plug-in addresses a file register as ExtNumber * 65536 + DeviceNumber
        // when ExtDeviceCode equals DeviceCode.
        record.ExtDeviceCode = device.code;
        record.ExtNumber = number >> 16;
        record.DeviceNumber = number & 0xFFFF;
    } else {
        record.DeviceNumber = number;
    }
}

// Suffixes after the number, each at most once and in either order: the bit
// of a word .<hex digit> and the index Z<dec>.
std::uint32_t read_suffixes(std::u16string_view rest, const Device& device, EDevCode& record) {
    while (!rest.empty()) {
        if (rest[0] == u'.') {
            if (!device.takes_bit_suffix() || (record.Flags & KX_CG_FLAG_BIT) || rest.size() < 2)
                return KX_CG_BAD_SUFFIX;
            const int bit = digit_value(rest[1], 16);
            if (bit < 0) return KX_CG_BAD_SUFFIX;
            record.Flags |= KX_CG_FLAG_BIT;
            record.ExtraByte = static_cast<std::uint8_t>(bit);
            rest.remove_prefix(2);
        } else if (rest[0] == u'Z') {
            if (!device.takes_index_suffix() || (record.Flags & KX_CG_FLAG_INDEX))
                return KX_CG_BAD_SUFFIX;
            const DigitRun run = read_digits(rest.substr(1), 10, 0xFFFF);
            if (run.length == 0) return KX_CG_BAD_SUFFIX;
            if (run.overflow) return KX_CG_NUMBER_OVERFLOW;
            record.Flags |= KX_CG_FLAG_INDEX;
            record.ExtraWord = static_cast<std::uint16_t>(run.value);
            rest.remove_prefix(1 + run.length);
        } else {
            return KX_CG_BAD_SUFFIX;
        }
    }
    return 0;
}

// text: upper case; backslash: the position of its first backslash, or npos.
std::uint32_t parse_upper(std::u16string_view text, std::size_t backslash, EDevCode& record) {
    const Qualifier* qualifier = nullptr;
    if (backslash != text.npos) {
        if (const std::uint32_t r = read_qualifier(text.substr(0, backslash), record, qualifier))
            return r;
        text.remove_prefix(backslash + 1);
    }

    const Device* device = device_at_start(text);
    if (!device) return KX_CG_UNKNOWN_DEVICE;
    if (qualifier ? !qualifier->admits(device->code) : device->needs_qualifier())
        return KX_CG_BAD_QUALIFIER;
    text.remove_prefix(device->name.size());

    const DigitRun number = read_digits(text, device->radix, 0xFFFFFFFF);
    text.remove_prefix(number.length);
    // A letter or digit right after the number is a digit outside the radix
    // (a Z starts the index suffix).
    const bool stray_digit =
        !text.empty() && text[0] != u'Z' && (is_letter(text[0]) || is_digit(text[0]));
    if (number.length == 0 || stray_digit) return KX_CG_BAD_NUMBER;
    if (number.overflow) return KX_CG_NUMBER_OVERFLOW;

    record.DeviceCode = device->code;
    store_number(*device, static_cast<std::uint32_t>(number.value), record);
    return read_suffixes(text, *device, record);
}

// A designation's characters in upper case, as far as they go.
struct UpperText {
    std::array<char16_t, kTextBufferUnits> units; // the first `size` are written
    std::size_t size = 0;
    std::size_t backslash = std::u16string_view::npos; // the first one

    std::u16string_view view() const { return {units.data(), size}; }
};

// Takes units from text (at most limit, fewer than kTextBufferUnits) into out
// while they are designation characters (a NUL is none); the units taken.
std::size_t take_designation_characters(const char16_t* text, std::size_t limit, UpperText& out) {
    std::size_t n = 0;
    for (; n < limit; ++n) {
        const char16_t c = text[n] < kDesignationCharacters.size() ? kDesignationCharacters[text[n]] : 0;
        if (c == 0) break;
        if (c == u'\\' && out.backslash == std::u16string_view::npos) out.backslash = n;
        out.units[n] = c;
    }
    out.size = n;
    return n;
}

// The parse of characters already checked, into a zero record that is zero
// again on failure.
std::uint32_t parse_checked(std::u16string_view text, std::size_t backslash, EDevCode& record) {
    if (text.empty()) return KX_CG_UNKNOWN_DEVICE;
    const std::uint32_t result = parse_upper(text, backslash, record);
    if (result != 0) record = {};
    return result;
}

}  // namespace

std::uint32_t text_in_buffer(const char16_t* buffer, std::u16string_view& text) {
    if (!buffer) return KX_CG_NULL_ARGUMENT;
    for (std::size_t n = 0; n < kTextBufferUnits; ++n) {
        if (buffer[n] == u'\0') {
            text = {buffer, n};
            return 0;
        }
    }
    return KX_CG_TEXT_UNTERMINATED;
}

std::uint32_t parse_designation(std::u16string_view text, EDevCode& record) {
    record = {};
    if (text.size() >= kTextBufferUnits) return KX_CG_TEXT_UNTERMINATED;
    UpperText upper;
    if (take_designation_characters(text.data(), text.size(), upper) != text.size()) return KX_CG_BAD_CHARACTER;
    return parse_checked(upper.view(), upper.backslash, record);
}

std::uint32_t parse_buffer(const char16_t* buffer, EDevCode& record) {
    record = {};
    if (!buffer) return KX_CG_NULL_ARGUMENT;
    // One pass for a designation that is well formed: its characters up to the NUL.
    UpperText upper;
    const std::size_t taken = take_designation_characters(buffer, kTextBufferUnits - 1, upper);
    if (buffer[taken] == u'\0') return parse_checked(upper.view(), upper.backslash, record);
    // A character outside the grammar, unless the text has no NUL at all.
    std::u16string_view whole;
    return text_in_buffer(buffer, whole) != 0 ? KX_CG_TEXT_UNTERMINATED : KX_CG_BAD_CHARACTER;
}

}  // namespace kx::codegen
