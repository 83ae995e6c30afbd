// The canonical type text of a device: what a check-convert gives the host
// in place of the device text, e.g. "U3E0\G" for U3E0\G10, or "2\tJ1\#W" for
// J1\W10 with the number prefix 2 and the marker on. Built in fixed storage
// and given to the host in its own string (or in one allocation).
#ifndef KX_SERIES_CANONICAL_TYPE_TEXT_HPP
#define KX_SERIES_CANONICAL_TYPE_TEXT_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/device_name_table.hpp"
#include "kxplatform.h"
#include "plugin/host_text.hpp"
#include "series/text_preprocessing.hpp"

namespace kx::series {

struct CanonicalTypeText {
    std::int32_t prefix;            // kNone: no prefix text; otherwise written as "%d\t"
    std::u16string_view qualifier;  // qualifier_of the device text after the number prefix
    bool marker;                    // "#" before the name
    std::uint8_t device_code;       // the name comes from the device name table
};

// The split text up to and including its first backslash, which stands at
// backslash (npos: none, and the qualifier is empty).
constexpr std::u16string_view qualifier_of(std::u16string_view split_text, std::size_t backslash) noexcept {
    return backslash == split_text.npos ? std::u16string_view() : split_text.substr(0, backslash + 1);
}
constexpr std::u16string_view qualifier_of(std::u16string_view split_text) noexcept {
    return qualifier_of(split_text, split_text.find(u'\\'));
}

// assign_canonical_type_text of a text with more pieces than the name.
bool assign_composite_type_text(kx_wstr* target, const CanonicalTypeText& pieces) noexcept;

// Gives prefix text, qualifier, marker text and name, in that order, to
// *target (plugin::give_host_text). A text of up to 117 units (every text
// whose qualifier is no longer than the generator's text buffer) costs at
// most one allocation, that of a new string; a longer one is put together in
// task memory first. false when
// memory runs out: *target is then unchanged. (Inline: for most devices the
// name alone is the text, and that is assigned as it stands in the table.)
inline bool assign_canonical_type_text(kx_wstr* target, const CanonicalTypeText& pieces) noexcept {
    if (pieces.prefix == kNone && pieces.qualifier.empty() && !pieces.marker) {
        const std::u16string_view name = device_name_of(pieces.device_code);
        return plugin::give_host_text(target, name.data(), name.size()) == 0;
    }
    return assign_composite_type_text(target, pieces);
}

// Assigns the first character of text to *target: one unit, or both units of
// a surrogate pair; an empty text gives the empty string. false when memory
// runs out: *target is then unchanged.
bool assign_first_character(kx_wstr* target, std::u16string_view text) noexcept;

}  // namespace kx::series

#endif  // KX_SERIES_CANONICAL_TYPE_TEXT_HPP
