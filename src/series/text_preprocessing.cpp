#include "series/text_preprocessing.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>

#include "kxcpu_plc_va.h"
#include "plugin/host_text.hpp"
#include "plugin/radix_convert.hpp"
#include "series/communication_cpu_va.hpp"

namespace kx::series {
namespace {

constexpr char16_t kBackslash = u'\\';
constexpr std::int64_t kBlockPoints = 32768;
constexpr std::int32_t kLargestNumberInBlock = 32767;
// "ZR" and the ten digits of the largest 32-bit address.
constexpr std::size_t kFileRegisterHeadUnits = 12;

// The white space of the C locale's wide-character classification.
constexpr bool is_white_space(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

constexpr bool is_decimal_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The platform's wide-string-to-long reading of a decimal number (32-bit
// long): white space, an optional sign, digits; clamped on overflow.
std::int32_t read_decimal_prefix(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_white_space(text[i])) ++i;
    bool negative = false;
    // The index moves past either sign, but only one: a second sign ends the reading with 0.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // One past the magnitude of the smallest 32-bit value: enough to clamp
    // either way, and it keeps the sum from growing without bound.
    constexpr std::int64_t kSaturated = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; i < text.size() && is_decimal_digit(text[i]); ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - u'0'), kSaturated);
    }
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The two ends differ by one: 2147483648 is clamped to 2147483647, while -2147483648 is kept
    // as it is.
    return static_cast<std::int32_t>(negative ? std::max(-magnitude, kMin) : std::min(magnitude, kMax));
}

// Where the suffix of the file register part begins: its first "SZ", else its
// first "." or "Z", else its end. (One walk: the first "SZ" is the first S
// that a Z follows.)
std::size_t suffix_position(std::u16string_view tail) {
    std::size_t mark = tail.npos;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char16_t c = tail[i];
        if (c == u'S' && i + 1 < tail.size() && tail[i + 1] == u'Z') return i;
        if ((c == u'.' || c == u'Z') && mark == tail.npos) mark = i;
    }
    return mark == tail.npos ? tail.size() : mark;
}

// Also used with result 0, which then means that the text is no extended file register address and
// stays as it is.
ExtendedFileRegister failed(std::uint32_t result) { return {result, false, 0, {}}; }

// Cuts *count to the points from start up to end when they run past end.
bool cut_past(std::int32_t* count, std::int64_t start, std::int64_t end) {
    // The sum is 64-bit because start is, so a large count cannot overflow. Both callers have
    // already checked that start lies below end, so a cut leaves at least one point: start 32760,
    // end 32768 and count 10 give 8.
    if (count == nullptr || *count + start <= end) return false;
    *count = static_cast<std::int32_t>(end - start);
    return true;
}

}  // namespace

std::int32_t DeviceText::prefix_value() const noexcept { return read_decimal_prefix(whole_); }

PointCountSplitResult split_point_count(std::u16string_view text) noexcept {
    const DeviceText read = DeviceText::read(text);
    return {read.prefix(), read.rest()};
}

ExtendedFileRegister examine_extended_file_register(std::u16string_view text,
                                                    FileRegisterLimits limits,
                                                    std::int32_t* count) noexcept {
    return examine_extended_file_register(text, text.find(kBackslash), limits, count);
}

// Flattened: the views it takes apart and its small helpers stay in one function.
[[gnu::flatten]]
ExtendedFileRegister examine_extended_file_register(std::u16string_view text, std::size_t backslash,
                                                    FileRegisterLimits limits,
                                                    std::int32_t* count) noexcept {
    if (!is_extended_file_register_address(text, backslash)) return failed(KXCPU_OK);
    const std::u16string_view head = text.substr(0, backslash);
    std::u16string_view tail = text.substr(backslash + 1);
    if (!tail.starts_with(u'R')) return failed(KXCPU_BAD_DEVICE);

    std::int32_t block = 0;
    if (plugin::radix_convert_text(head.substr(2), 10, &block) != KXCPU_OK) return failed(KXCPU_BAD_BLOCK);
    if (block < 0 || block >= limits.block_limit) return failed(KXCPU_BAD_BLOCK);

    const std::size_t suffix_at = suffix_position(tail);
    const std::u16string_view suffix = tail.substr(suffix_at);
    tail = tail.substr(0, suffix_at);

    std::int32_t number = 0;
    if (const std::uint32_t r = plugin::radix_convert_text(tail.substr(1), 10, &number); r != KXCPU_OK) {
        return failed(r);
    }
    const std::int64_t address = block * kBlockPoints + number;
    if (address >= limits.point_limit) return failed(KXCPU_BAD_NUMBER);
    if (cut_past(count, address, limits.point_limit)) return failed(KXCPU_POINTS_CUT);
    if (number > kLargestNumberInBlock) return failed(KXCPU_BAD_NUMBER);
    if (cut_past(count, number, kBlockPoints)) return failed(KXCPU_POINTS_CUT);
    return {KXCPU_OK, true, static_cast<std::uint32_t>(address), suffix};
}

std::size_t format_file_register(const ExtendedFileRegister& rewrite,
                                 std::span<char16_t> out) noexcept {
    // The address in decimal, written from the end of digits back.
    std::array<char16_t, 10> digits;
    auto first = digits.end();
    std::uint32_t rest = rewrite.address;
    do {
        *--first = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);

    const auto digit_count = static_cast<std::size_t>(digits.end() - first);
    const std::size_t length = 2 + digit_count + rewrite.suffix.size();
    if (length > out.size()) return 0;
    auto at = out.begin();
    *at++ = u'Z';
    *at++ = u'R';
    at = std::copy(first, digits.end(), at);
    std::copy(rewrite.suffix.begin(), rewrite.suffix.end(), at);
    return length;
}

std::optional<PreparedText> rewrite_extended_file_register(std::u16string_view text, std::size_t backslash,
                                                           FileRegisterLimits limits, std::int32_t* count,
                                                           GeneratorText& out) noexcept {
    const ExtendedFileRegister rewrite = examine_extended_file_register(text, backslash, limits, count);
    if (rewrite.result == KXCPU_OK && !rewrite.rewritten) return std::nullopt;
    if (rewrite.result != KXCPU_OK) return PreparedText{rewrite.result, {}};
    bridge::zero_fill(out);
    // The last unit stays for the NUL.
    const std::size_t length = format_file_register(rewrite, {out.data(), out.size() - 1});
    if (length == 0) return PreparedText{KXCPU_BAD_DEVICE, {}};
    return PreparedText{KXCPU_OK, {out.data(), length}};
}

std::uint32_t prepare_generator_text(std::u16string_view text, FileRegisterLimits limits,
                                     std::int32_t* count, GeneratorText& out) noexcept {
    const std::size_t backslash = text.find(kBackslash);
    if (backslash != text.npos) {
        if (const std::optional<PreparedText> rewritten =
                rewrite_extended_file_register(text, backslash, limits, count, out))
            return rewritten->result;
    }
    return place_generator_text(text, out).result;
}

}  // namespace kx::series

// A null text reads as empty; a null prefix or rest is not written.
std::uint32_t KXCommunicationCPUVA::PointCountSplit(const char16_t* text, std::int32_t* prefix,
                                                    kx_wstr* rest) noexcept {
    const std::u16string_view whole = text != nullptr ? std::u16string_view(text) : std::u16string_view();
    const kx::series::PointCountSplitResult split = kx::series::split_point_count(whole);
    // Written before the rest is assigned, so the prefix is already set when the answer is
    // KXCPU_NO_MEMORY.
    if (prefix != nullptr) *prefix = split.prefix;
    if (rest != nullptr && kx_wstr_assign(rest, split.rest.data(), split.rest.size()) != 0) {
        return KXCPU_NO_MEMORY;
    }
    return KXCPU_OK;
}

// A null text reads as empty (nothing to rewrite); a null count as none given.
std::uint32_t KXCommunicationCPUVA::ExtendedFileRegisterConvert(kx_wstr* text,
                                                                std::int32_t* count) noexcept {
    if (text == nullptr) return KXCPU_OK;
    const std::optional<kx::series::DeviceText> designation = kx::series::read_device_text(*text);
    if (!designation) return KXCPU_BAD_DEVICE;
    // The whole designation is examined, number prefix included. With a prefix the head does not
    // start with ER, so the text is left alone and the answer is 0.
    const kx::series::ExtendedFileRegister rewrite = kx::series::examine_extended_file_register(
        designation->whole(), {ExtFileRegisterBlockLimit, FileRegisterPointLimit}, count);
    // After a cut the host has the smaller count but its text is unchanged.
    if (rewrite.result != KXCPU_OK || !rewrite.rewritten) return rewrite.result;

    // The suffix is the host's and may be of any length.
    const std::size_t capacity = kx::series::kFileRegisterHeadUnits + rewrite.suffix.size();
    // The suffix is a view into the host's own string, so the new text is put together in separate
    // storage before that string is assigned. The nothrow form turns a failed allocation into a
    // result code, since an exception may not leave this function.
    const std::unique_ptr<char16_t[]> units(new (std::nothrow) char16_t[capacity]);
    if (!units) return KXCPU_NO_MEMORY;
    // The capacity covers the longest address, so the length is never 0 here.
    const std::size_t length = kx::series::format_file_register(rewrite, {units.get(), capacity});
    if (kx_wstr_assign(text, units.get(), length) != 0) return KXCPU_NO_MEMORY;
    return KXCPU_OK;
}
