// Preparation of device text before it reaches the code generator library:
// the number prefix ("digits TAB device") and the rewrite of an extended file
// register address (ER<block>\R<number>) as a file register address
// (ZR<block*32768+number>). Both work on views and fixed storage, so the
// conversions that use them allocate nothing.
#ifndef KX_SERIES_TEXT_PREPROCESSING_HPP
#define KX_SERIES_TEXT_PREPROCESSING_HPP

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "bridge/generator_buffers.hpp"
#include "kxcodegen.h"
#include "kxcpu_plc_va.h"
#include "kxplatform.h"
#include "plugin/host_text.hpp"
#include "series/rules_shared_with_tools.hpp"

namespace kx::series {

// A device text read in one pass: its units up to the first NUL, where its
// number prefix ("digits TAB device") ends, and the first backslash of what
// follows the prefix, the part that the extended file register rewrite and
// the qualifier of a check-convert look at. The same pass places that part
// in the generator's buffer as the generator is promised it: its units, a
// NUL and zeros to the end of the buffer (as far as the buffer holds it).
class DeviceText {
public:
    // The text of a view, up to its first NUL, its designation placed in
    // placed. (Inline: every conversion starts here.)
    static DeviceText read(std::u16string_view text, GeneratorText& placed) noexcept {
        bridge::zero_fill(placed);
        DeviceText read;
        std::size_t n = 0;
        std::size_t at = 0;  // where the unit goes in placed: its index in rest()
        for (; n < text.size(); ++n) {
            const char16_t c = text[n];
            if (c == u'\\') {
                if (read.backslash_ == npos) read.backslash_ = n;
            } else if (c < u'0') {  // digits and letters are not: one test for most units
                if (c == u'\0') break;  // the text ends at its first NUL
                if (c == u'\t' && read.found_tab(n)) {
                    at = 0;  // the designation starts after it
                    continue;
                }
            }
            if (at < placed.size()) placed[at] = c;
            ++at;
        }
        read.whole_ = text.substr(0, n);
        // The units of a number prefix longer than the designation after it.
        if (read.tab_ != npos && at < read.tab_) {
            std::fill(placed.begin() + std::min(at, placed.size()),
                      placed.begin() + std::min(read.tab_, placed.size()), u'\0');
        }
        return read;
    }
    // The same where nothing goes to a generator.
    static DeviceText read(std::u16string_view text) noexcept {
        GeneratorText unused;
        return read(text, unused);
    }

    // The text as the caller passed it.
    std::u16string_view whole() const noexcept { return whole_; }
    // The number prefix: kNone when the text holds no TAB; otherwise the
    // value read from the start of the text. White space (space, TAB, LF, VT,
    // FF, CR) is skipped, then an optional sign and decimal digits are read;
    // no digits give 0, and a value beyond 32 bits is clamped to 2147483647
    // or -2147483648.
    std::int32_t prefix() const noexcept { return tab_ == npos ? kNone : prefix_value(); }
    // The text after the first TAB, or the whole text.
    std::u16string_view rest() const noexcept { return whole_.substr(rest_start()); }
    // The first backslash in rest(); npos for none.
    std::size_t rest_backslash() const noexcept {
        return backslash_ == npos ? npos : backslash_ - rest_start();
    }
    // rest() read as a text of its own (a conversion handed the split text
    // splits off a second prefix), placed in placed, which holds rest()
    // already; read again only when it holds a TAB.
    DeviceText rest_text(GeneratorText& placed) const noexcept {
        if (rest_has_tab_) return read(rest(), placed);
        DeviceText rest_read;
        rest_read.whole_ = rest();
        rest_read.backslash_ = rest_backslash();
        return rest_read;
    }

private:
    std::size_t rest_start() const noexcept { return tab_ == npos ? 0 : tab_ + 1; }
    std::int32_t prefix_value() const noexcept;
    // true for the first TAB.
    bool found_tab(std::size_t at) noexcept {
        if (tab_ != npos) {
            rest_has_tab_ = true;
            return false;
        }
        tab_ = at;
        backslash_ = npos;  // the one that counts follows the TAB
        return true;
    }

    static constexpr std::size_t npos = std::u16string_view::npos;
    std::u16string_view whole_;
    std::size_t tab_ = npos;        // the first TAB
    std::size_t backslash_ = npos;  // the first backslash after it (of the whole text without one)
    bool rest_has_tab_ = false;
};

// The designation a host string holds, read whole (plugin::host_text) in one
// pass and placed in placed; nullopt when a NUL stands in it. The operations
// that read one refuse that with 0x1802001 before anything reaches the code
// generator library, which reads its text buffer only up to the first NUL.
inline std::optional<DeviceText> read_device_text(kx_wstr s, GeneratorText& placed) noexcept {
    const std::u16string_view units = plugin::host_text(s);
    DeviceText text = DeviceText::read(units, placed);
    if (text.whole().size() != units.size()) return std::nullopt;
    return text;
}
inline std::optional<DeviceText> read_device_text(kx_wstr s) noexcept {
    GeneratorText unused;
    return read_device_text(s, unused);
}

// What examining a text for an extended file register address found.
struct ExtendedFileRegister {
    std::uint32_t result;        // 0, or the code for the caller
    bool rewritten;              // result 0 and the text is an ER address
    std::uint32_t address;       // block * 32768 + number, when rewritten
    std::u16string_view suffix;  // what follows the number ("SZ..", "." or "Z.."), a view into the text
};

// The checks of an extended file register address, in order; *count is
// written only when the result is 0x1802005 (cut to the points that fit). A
// null count counts as none given (never cut). backslash: where the first
// backslash of text stands (npos for none), when the caller knows it.
ExtendedFileRegister examine_extended_file_register(std::u16string_view text, std::size_t backslash,
                                                    FileRegisterLimits limits,
                                                    std::int32_t* count) noexcept;
ExtendedFileRegister examine_extended_file_register(std::u16string_view text,
                                                    FileRegisterLimits limits,
                                                    std::int32_t* count) noexcept;

// Writes "ZR", the address in decimal and the suffix into out (no NUL); the
// number of units written, or 0 when out is too small (nothing written then).
std::size_t format_file_register(const ExtendedFileRegister& rewrite,
                                 std::span<char16_t> out) noexcept;

struct PreparedText {
    std::uint32_t result;             // 0, or the code for the caller
    std::u16string_view designation;  // what out holds before its NUL, on success
};

// Places text in out as a generator is promised it: the text, its NUL, and
// zeros to the end of the buffer. 0x1802001 when the text has 100 units or
// more.
inline PreparedText place_generator_text(std::u16string_view text, GeneratorText& out) noexcept {
    bridge::zero_fill(out);
    if (too_long_for_generator(text)) return {KXCPU_BAD_DEVICE, {}};
    std::copy(text.begin(), text.end(), out.begin());
    return {KXCPU_OK, {out.data(), text.size()}};
}

// The extended file register rewrite of a text with a backslash (at
// backslash), the rewritten text placed in out: its result, or nullopt for a
// text that is no extended file register address (out not written).
std::optional<PreparedText> rewrite_extended_file_register(std::u16string_view text, std::size_t backslash,
                                                           FileRegisterLimits limits, std::int32_t* count,
                                                           GeneratorText& out) noexcept;

// The step every conversion takes before it hands a device text (number
// prefix split off, placed in out by DeviceText::read) to the code generator
// library: the extended file register rewrite, else the length check. 0; the
// rewrite's code (with *count cut on 0x1802005); or 0x1802001 when the text to
// hand over has 100 units or more. backslash: as for
// examine_extended_file_register.
inline PreparedText prepare_placed_text(std::u16string_view text, std::size_t backslash, FileRegisterLimits limits,
                                        std::int32_t* count, GeneratorText& out) noexcept {
    // Only an extended file register address is handed to the rewrite.
    if (is_extended_file_register_address(text, backslash)) {
        if (const std::optional<PreparedText> rewritten =
                rewrite_extended_file_register(text, backslash, limits, count, out))
            return *rewritten;
    }
    if (too_long_for_generator(text)) return {KXCPU_BAD_DEVICE, {}};
    return {KXCPU_OK, {out.data(), text.size()}};
}

}  // namespace kx::series

#endif  // KX_SERIES_TEXT_PREPROCESSING_HPP
