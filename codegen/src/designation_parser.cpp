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
constexpr bool may_appear(char16_t c) {
    return is_letter(c) || is_digit(c) || c == u'\\' || c == u'.' || c == u':';
}
constexpr char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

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

std::uint32_t parse_upper(std::u16string_view text, EDevCode& record) {
    const Qualifier* qualifier = nullptr;
    if (const auto backslash = text.find(u'\\'); backslash != text.npos) {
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
    if (text.empty()) return KX_CG_UNKNOWN_DEVICE;

    std::array<char16_t, kTextBufferUnits> upper_text{};
    for (std::size_t n = 0; n < text.size(); ++n) {
        if (!may_appear(text[n])) return KX_CG_BAD_CHARACTER;
        upper_text[n] = upper(text[n]);
    }

    EDevCode parsed{};
    const std::uint32_t result = parse_upper({upper_text.data(), text.size()}, parsed);
    if (result == 0) record = parsed;
    return result;
}

}  // namespace kx::codegen
