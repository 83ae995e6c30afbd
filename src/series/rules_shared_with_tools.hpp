// The series' own rules that kxcpu applies too: conform judges a code
// generator library's answers by them, and kxcpu explains a refusal by them.
// This header is what src/series/ shares with the tools, which include no
// other header of the folder; the plug-in's code uses the same definitions.
// With it come the model list (model_limits.hpp) and the walk over parameter
// items (parameter_items.hpp).
#ifndef KX_SERIES_RULES_SHARED_WITH_TOOLS_HPP
#define KX_SERIES_RULES_SHARED_WITH_TOOLS_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/generator_buffers.hpp"
#include "kxcodegen.h"
#include "kxdevcode.h"
#include "series/extended_device_codes.hpp"
#include "series/model_limits.hpp"
#include "series/parameter_items.hpp"

namespace kx::series {

// ---- Device texts. The templates take a host's UTF-16 or kxcpu's UTF-8:
// the characters that matter are ASCII.

// A number prefix or point count that is absent.
inline constexpr std::int32_t kNone = -1;

struct PointCountSplitResult {
    std::int32_t prefix;       // kNone when the text holds no TAB
    std::u16string_view rest;  // the text after the first TAB, or the whole text
};

// Splits off the number prefix ("digits TAB device"); see DeviceText::prefix
// (text_preprocessing.hpp) for how the digits are read.
PointCountSplitResult split_point_count(std::u16string_view text) noexcept;

// The designation a conversion hands on: the text after the first TAB, or
// the whole text.
template <class Char>
constexpr std::basic_string_view<Char> designation_of(std::basic_string_view<Char> text) noexcept {
    const std::size_t tab = text.find(Char('\t'));
    return tab == text.npos ? text : text.substr(tab + 1);
}

// An extended file register address, which the plug-in rewrites before the
// generator sees it: the part before the first backslash (at backslash)
// begins with "ER".
template <class Char>
constexpr bool is_extended_file_register_address(std::basic_string_view<Char> designation,
                                                 std::size_t backslash) noexcept {
    return backslash != designation.npos && backslash >= 2 && designation[0] == Char('E') &&
           designation[1] == Char('R');
}
template <class Char>
constexpr bool is_extended_file_register_address(std::basic_string_view<Char> designation) noexcept {
    return is_extended_file_register_address(designation, designation.find(Char('\\')));
}

// Whether a designation is too long for the generator's buffer with its NUL
// (KX_GEN_TEXT_UNITS UTF-16 units or more), which the plug-in refuses with
// 0x1802001 before the generator is asked.
constexpr bool too_long_for_generator(std::u16string_view designation) noexcept {
    return designation.size() >= KX_GEN_TEXT_UNITS;
}
// The same of well-formed UTF-8, counted in the UTF-16 units it becomes.
constexpr bool too_long_for_generator(std::string_view utf8) noexcept {
    if (utf8.size() < KX_GEN_TEXT_UNITS) return false;  // never more units than bytes
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;  // a unit for each lead byte,
        units += byte >= 0xF0;           // two for a 4-byte sequence
    }
    return units >= KX_GEN_TEXT_UNITS;
}

using bridge::GeneratorText;

// The text as the conversions hand it to the generator (the number prefix
// already split off): an extended file register address rewritten, the
// length checked, and the text, its NUL and zeros to the end placed in out.
// 0; the rewrite's code (with *count cut on 0x1802005); or 0x1802001 when
// the text to hand over has KX_GEN_TEXT_UNITS units or more. out holds
// zeros on failure.
std::uint32_t prepare_generator_text(std::u16string_view text, FileRegisterLimits limits,
                                     std::int32_t* count, GeneratorText& out) noexcept;

// ---- Kinds and access sizes.

// Which entry point gives the kind, and so which kinds are known.
enum class KindQuery {
    Kind,    // CheckEDeviceKind: kinds 1 to 8
    Detail,  // CheckEDeviceKindDetail: kinds 1 to 10
};

namespace detail {

// Access sizes by kind; kKindFive is decided by the device code.
inline constexpr std::uint32_t kKindFive = 5;
inline constexpr std::array<std::uint32_t, 11> kAccessSizeByKind = {
    0,          // no kind 0
    1,          // 1: bit device
    2, 2, 2,    // 2, 3, 4
    kKindFive,  // 5
    3, 3,       // 6, 7
    4,          // 8
    2,          // 9 (detail kinds only)
    3,          // 10 (detail kinds only)
};

constexpr std::int16_t highest_kind(KindQuery query) { return query == KindQuery::Kind ? 8 : 10; }

constexpr std::uint32_t kind_five_access_size(std::uint8_t code) noexcept {
    switch (code) {
    case device_code::kLTN:
    case device_code::kLSTN:
        return 4;
    case device_code::kLCN:
        return 3;
    default:
        return 0;
    }
}

}  // namespace detail

// The access size of a device of the given kind (1 bit device; 2, 3 or 4),
// or 0 when the kind query does not know the kind or kind 5 comes with a
// DeviceCode other than LTN, LSTN, LCN. (In the header: every conversion
// asks it.)
constexpr std::uint32_t access_size_of(KindQuery query, std::int16_t kind, std::uint8_t code) noexcept {
    if (kind < 1 || kind > detail::highest_kind(query)) return 0;
    const std::uint32_t size = detail::kAccessSizeByKind[static_cast<std::size_t>(kind)];
    return size == detail::kKindFive ? detail::kind_five_access_size(code) : size;
}

// Whether the screening of the kind conversions lets the record through.
constexpr bool passes_screening(const EDevCode& record) noexcept {
    if (record.ExtraFlags != 0) return false;
    if ((record.Flags & ~KX_EDEV_FLAG_PREFIX) != 0) return false;
    switch (record.DeviceCode) {
    case device_code::kLTC:
    case device_code::kLTS:
    case device_code::kLSTC:
    case device_code::kLSTS:
        return false;
    default:
        return true;
    }
}

}  // namespace kx::series

#endif  // KX_SERIES_RULES_SHARED_WITH_TOOLS_HPP
