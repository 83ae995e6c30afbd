#include "series/canonical_type_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>

#include "common/device_name_table.hpp"
#include "kxcodegen.h"
#include "kxplatform.hpp"
#include "plugin/host_text.hpp"
#include "series/text_preprocessing.hpp"

namespace kx::series {

namespace {

constexpr std::size_t kPrefixTextUnits = 12;  // "-2147483648" and the TAB
constexpr std::size_t kMarkerUnits = 1;
constexpr std::size_t kNameUnits = 4;
// Enough for a qualifier taken from any designation the generator's text
// buffer can hold.
constexpr std::size_t kLocalUnits =
    kPrefixTextUnits + KX_GEN_TEXT_UNITS + kMarkerUnits + kNameUnits;

constexpr std::u16string_view kMarkerText = u"#";

// The prefix written as "%d\t" into out; the units written.
std::size_t format_prefix_text(std::int32_t prefix, std::array<char16_t, kPrefixTextUnits>& out) noexcept {
    static_assert(kPrefixTextUnits > std::numeric_limits<std::int32_t>::digits10 + 2,
                  "room for a sign, every digit and the TAB");
    std::array<char, kPrefixTextUnits> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), prefix).ptr;
    const std::size_t length = static_cast<std::size_t>(end - digits.data());
    std::copy_n(digits.begin(), length, out.begin());  // ASCII digits and sign widen as they are
    out[length] = u'\t';
    return length + 1;
}

}  // namespace

bool assign_composite_type_text(kx_wstr* target, const CanonicalTypeText& pieces) noexcept {
    std::array<char16_t, kPrefixTextUnits> prefix_units{};
    const std::u16string_view prefix_text(
        prefix_units.data(), pieces.prefix == kNone ? 0 : format_prefix_text(pieces.prefix, prefix_units));
    const std::array<std::u16string_view, 4> parts = {
        prefix_text, pieces.qualifier,
        pieces.marker ? kMarkerText : std::u16string_view(), device_name_of(pieces.device_code)};

    std::size_t length = 0;
    for (const std::u16string_view part : parts) length += part.size();

    // A qualifier longer than any designation (junk before a second TAB, or
    // no conversion at all) needs working memory of its own.
    std::array<char16_t, kLocalUnits> local;
    TaskPtr<char16_t> spill;
    char16_t* units = local.data();
    if (length > local.size()) {
        spill.reset(static_cast<char16_t*>(kx_task_alloc(length * sizeof(char16_t))));
        if (!spill) return false;
        units = spill.get();
    }
    char16_t* next = units;
    for (const std::u16string_view part : parts) next = std::copy(part.begin(), part.end(), next);
    return plugin::give_host_text(target, units, length) == 0;
}

bool assign_first_character(kx_wstr* target, std::u16string_view text) noexcept {
    const auto is_high_surrogate = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto is_low_surrogate = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    if (text.empty()) return plugin::give_host_text(target, u"", 0) == 0;
    const bool pair = text.size() >= 2 && is_high_surrogate(text[0]) && is_low_surrogate(text[1]);
    return plugin::give_host_text(target, text.data(), pair ? 2 : 1) == 0;
}

}  // namespace kx::series
