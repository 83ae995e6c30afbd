// The columns of the batch commands, known at compile time, so that a writer
// can format a batch row column by column with no loop and no dispatch: a
// million rows should cost about what their conversions cost.
#ifndef KXCPU_CLI_BATCH_COLUMNS_HPP
#define KXCPU_CLI_BATCH_COLUMNS_HPP

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

#include "columns.hpp"

namespace kxcli {

namespace column_sets {

using C = Column;
template <std::size_t N>
using Columns = std::array<ColumnSpec, N>;

// Concatenates column groups at compile time.
template <std::size_t... N>
constexpr auto join(const Columns<N>&... groups) {
    Columns<(N + ...)> out{};
    std::size_t i = 0;
    ((std::copy(groups.begin(), groups.end(), out.begin() + i), i += N), ...);
    return out;
}

// What a terminal drops first: what the record shows again, then what
// matters least to a person reading the designations.
inline constexpr Columns<4> kHead = {{{C::Line, "line", true, true},
                                      {C::Input, "input"},
                                      {C::Result, "result"},
                                      {C::ResultName, "result_name", false}}};
inline constexpr Columns<6> kRecord = {{{C::Device, "device", true, false, 3},
                                        {C::DeviceCode, "device_code", true, false, 8},
                                        {C::DeviceNumber, "device_number", true, true, 3},
                                        {C::ExtDevice, "ext_device", true, false, 6},
                                        {C::ExtDeviceCode, "ext_device_code", true, false, 8},
                                        {C::ExtNumber, "ext_number", true, true, 6}}};
inline constexpr Columns<4> kExtended = {{{C::Flags, "flags", true, false, 9},
                                          {C::ExtraWord, "extra_word", true, false, 9},
                                          {C::ExtraFlags, "extra_flags", true, false, 9},
                                          {C::ExtraByte, "extra_byte", true, false, 9}}};
inline constexpr Columns<1> kRecordBytes = {{{C::Record, "record", true, false, 4}}};
inline constexpr Columns<3> kAccess = {{{C::AccessSize, "access_size", true, true, 5},
                                        {C::AddressWord, "address_word", true, false, 5},
                                        {C::Points, "points", true, true, 7}}};
inline constexpr Columns<2> kCheckResult = {{{C::ResultText, "result_text", true, false, 2},
                                             {C::Radix, "radix", true, true, 2}}};
inline constexpr Columns<1> kText = {{{C::Text, "text"}}};
inline constexpr Columns<1> kNumber = {{{C::Number, "number", true, true}}};
inline constexpr Columns<1> kMeaning = {{{C::Meaning, "meaning"}}};

}  // namespace column_sets

inline constexpr auto kConvertColumns =
    column_sets::join(column_sets::kHead, column_sets::kRecord, column_sets::kRecordBytes, column_sets::kAccess,
                      column_sets::kMeaning);
inline constexpr auto kConvertExtendedColumns =
    column_sets::join(column_sets::kHead, column_sets::kRecord, column_sets::kExtended, column_sets::kRecordBytes,
                      column_sets::kAccess, column_sets::kMeaning);
inline constexpr auto kCheckColumns = column_sets::join(column_sets::kHead, column_sets::kCheckResult,
                                                        column_sets::kAccess, column_sets::kMeaning);
inline constexpr auto kSizeColumns = column_sets::join(column_sets::kHead, column_sets::kRecord,
                                                       column_sets::kRecordBytes, column_sets::kMeaning);
inline constexpr auto kTextColumns =
    column_sets::join(column_sets::kHead, column_sets::kText, column_sets::kMeaning);
inline constexpr auto kRadixColumns =
    column_sets::join(column_sets::kHead, column_sets::kNumber, column_sets::kMeaning);

// make.template operator()<Set>() for the batch column set that columns is;
// otherwise() for any other columns.
template <class Make, class Otherwise>
auto with_batch_columns(std::span<const ColumnSpec> columns, Make&& make, Otherwise&& otherwise) {
    const auto is = [columns](const auto& set) { return columns.data() == set.data(); };
    if (is(kConvertColumns)) return make.template operator()<kConvertColumns>();
    if (is(kConvertExtendedColumns)) return make.template operator()<kConvertExtendedColumns>();
    if (is(kCheckColumns)) return make.template operator()<kCheckColumns>();
    if (is(kSizeColumns)) return make.template operator()<kSizeColumns>();
    if (is(kTextColumns)) return make.template operator()<kTextColumns>();
    if (is(kRadixColumns)) return make.template operator()<kRadixColumns>();
    return otherwise();
}

// f(std::integral_constant<std::size_t, I>{}) for each I below N, unrolled.
template <std::size_t N, class F>
[[gnu::always_inline]] inline void for_each_index(F&& f) {
    [&f]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<N>{});
}

}  // namespace kxcli

#endif  // KXCPU_CLI_BATCH_COLUMNS_HPP
