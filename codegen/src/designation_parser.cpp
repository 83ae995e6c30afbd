#include "designation_parser.hpp"

#include <algorithm>
#include <array>

#include "device_catalog.hpp"
#include "digits.hpp"

namespace kx::codegen {
namespace {

// What the parse reads at the end of the buffer: a unit of no designation.
constexpr char16_t kPastBuffer = 0xFFFF;

constexpr bool is_letter(char16_t c) { return static_cast<unsigned>(c | 0x20u) - u'a' < 26; }
constexpr bool is_digit(char16_t c) { return static_cast<unsigned>(c) - u'0' < 10; }
constexpr bool is_designation_character(char16_t c) {
    return is_letter(c) || is_digit(c) || c == u'\\' || c == u'.' || c == u':';
}

// The units still to parse, up to the end of the buffer.
struct Units {
    const char16_t* at;
    const char16_t* end;

    char16_t front() const { return at != end ? *at : kPastBuffer; }
};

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

// Suffixes after the number up to the text's NUL, each at most once and in
// either order: the bit of a word .<hex digit> and the index Z<dec>.
std::uint32_t read_suffixes(Units text, const Device& device, EDevCode& record) {
    for (;;) {
        const char16_t c = text.front();
        if (c == u'\0') return 0;
        if (c == u'.') {
            if (!device.takes_bit_suffix() || (record.Flags & KX_CG_FLAG_BIT)) return KX_CG_BAD_SUFFIX;
            ++text.at;
            const unsigned bit = digit_of<16>(text.front());
            if (bit == 16) return KX_CG_BAD_SUFFIX;
            ++text.at;
            record.Flags |= KX_CG_FLAG_BIT;
            record.ExtraByte = static_cast<std::uint8_t>(bit);
        } else if ((c | 0x20u) == u'z') {
            if (!device.takes_index_suffix() || (record.Flags & KX_CG_FLAG_INDEX)) return KX_CG_BAD_SUFFIX;
            ++text.at;
            constexpr std::uint64_t kLargestIndex = 0xFFFF;
            const DigitRun run = read_digits<10>(text.at, text.end, kLargestIndex);
            if (run.length == 0) return KX_CG_BAD_SUFFIX;
            if (run.value > kLargestIndex) return KX_CG_NUMBER_OVERFLOW;
            text.at += run.length;
            record.Flags |= KX_CG_FLAG_INDEX;
            record.ExtraWord = static_cast<std::uint16_t>(run.value);
        } else {
            return KX_CG_BAD_SUFFIX;
        }
    }
}

// The device, its number and its suffixes, behind the qualifier if one was read.
std::uint32_t read_device(Units text, const Device* named, const Qualifier* qualifier, EDevCode& record) {
    if (!named) return KX_CG_UNKNOWN_DEVICE;
    const Device& device = *named;
    if (qualifier ? !qualifier->admits(device.code) : device.needs_qualifier()) return KX_CG_BAD_QUALIFIER;
    text.at += device.name.size();

    constexpr std::uint64_t kLargestNumber = 0xFFFFFFFF;
    const DigitRun number = read_digits(text.at, text.end, device.radix, kLargestNumber);
    text.at += number.length;
    // A letter or digit right after the number is a digit outside the radix
    // (a Z starts the index suffix).
    const char16_t next = text.front();
    const bool stray_digit = (next | 0x20u) != u'z' && (is_letter(next) || is_digit(next));
    if (number.length == 0 || stray_digit) return KX_CG_BAD_NUMBER;
    if (number.value > kLargestNumber) return KX_CG_NUMBER_OVERFLOW;

    record.DeviceCode = device.code;
    store_number(device, static_cast<std::uint32_t>(number.value), record);
    return read_suffixes(text, device, record);
}

struct Parse {
    std::uint32_t result = 0;
    std::uint32_t with_backslash = 0; // what a refused text holding a backslash gets instead; 0: the result
};

// A qualifier is a qualifier name, digits of its radix (or none: the number
// prefix supplies them) and a backslash. A text that starts otherwise is a
// device; should it hold a backslash after all, the part before it is a bad
// qualifier (or a qualifier name with a bad number).
Parse parse(Units text, EDevCode& record) {
    NamesAt names = names_at(text.at, text.end);
    const Qualifier* qualifier = names.qualifier;
    std::uint32_t with_backslash = KX_CG_BAD_QUALIFIER;
    if (qualifier) {
        const char16_t* digits = text.at + qualifier->name.size();
        const DigitRun number = read_digits(digits, text.end, qualifier->radix, kMaxQualifierNumber);
        const Units after{digits + number.length, text.end};
        if (after.front() == u'\\') {
            if (number.value > kMaxQualifierNumber) return {KX_CG_NUMBER_OVERFLOW};
            if (number.length == 0) {
                record.Flags |= KX_EDEV_FLAG_PREFIX;
            } else {
                record.ExtDeviceCode = qualifier->code;
                record.ExtNumber = static_cast<std::uint32_t>(number.value);
            }
            text.at = after.at + 1;
            names = names_at(text.at, text.end);
            with_backslash = 0;
        } else {
            qualifier = nullptr;
            with_backslash = KX_CG_BAD_NUMBER;
        }
    }
    return {read_device(text, names.device, qualifier, record), with_backslash};
}

// The code of a refused text: a missing NUL comes first, then a unit outside
// the grammar, then the parse's own code.
std::uint32_t refusal(const char16_t* buffer, const Parse& parsed) {
    std::size_t n = 0;
    bool backslash = false;
    for (; n < kTextBufferUnits && is_designation_character(buffer[n]); ++n) backslash |= buffer[n] == u'\\';
    if (n == kTextBufferUnits) return KX_CG_TEXT_UNTERMINATED;
    if (buffer[n] == u'\0') return backslash && parsed.with_backslash != 0 ? parsed.with_backslash : parsed.result;
    // A unit outside the grammar, if a NUL follows.
    for (++n; n < kTextBufferUnits; ++n)
        if (buffer[n] == u'\0') return KX_CG_BAD_CHARACTER;
    return KX_CG_TEXT_UNTERMINATED;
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

std::uint32_t parse_buffer(const char16_t* buffer, EDevCode& record) {
    record = {};
    if (!buffer) return KX_CG_NULL_ARGUMENT;
    // Every designation starts with a letter: any other text is refused unparsed.
    const Parse parsed = is_letter(buffer[0]) ? parse({buffer, buffer + kTextBufferUnits}, record)
                                              : Parse{KX_CG_UNKNOWN_DEVICE, KX_CG_BAD_QUALIFIER};
    if (parsed.result == 0) return 0;
    record = {};
    return refusal(buffer, parsed);
}

std::uint32_t parse_designation(std::u16string_view text, EDevCode& record) {
    record = {};
    if (text.size() >= kTextBufferUnits) return KX_CG_TEXT_UNTERMINATED;
    // In a buffer a NUL would end the text early.
    if (text.find(u'\0') != text.npos) return KX_CG_BAD_CHARACTER;
    std::array<char16_t, kTextBufferUnits> buffer{};
    std::copy(text.begin(), text.end(), buffer.begin());
    return parse_buffer(buffer.data(), record);
}

}  // namespace kx::codegen
