// Calls into the library the way the plug-in makes them, with a guard area
// behind every output: the text in a buffer of exactly 100 units, records,
// kinds, flags and ranges in their own sizes. An answer says whether the
// library wrote past what it was given.
#ifndef KXCPU_CONFORM_CALLS_HPP
#define KXCPU_CONFORM_CALLS_HPP

#include <cstdint>
#include <string>
#include <string_view>

#include "conform/generator_api.hpp"
#include "kxdevcode.h"

namespace kxcli::conform {

struct EDevAnswer {
    std::uint32_t result = 0;
    EDevCode record{};
    bool overran = false;
};
struct DevAnswer {
    std::uint32_t result = 0;
    DevCode record{};
    bool overran = false;
};
struct TextAnswer {
    std::uint32_t result = 0;
    std::u16string text;     // up to the NUL, or all 128 units without one
    bool terminated = false; // a NUL within the 128 units
    bool overran = false;
};
struct KindAnswer {
    std::uint32_t result = 0;
    std::int16_t kind = 0;
    std::int16_t detail = 0; // CheckEDeviceKindDetail only
    bool overran = false;
};
struct FlagAnswer {
    std::uint32_t result = 0;
    std::uint32_t flag = 0; // 16 bits for CheckEDeviceRange, 32 for CheckDeviceKind
    bool overran = false;
};
struct RangeAnswer {
    std::uint32_t result = 0;
    std::int64_t bound = 0;
    std::int64_t extension = 0;
    bool overran = false;
};

// What an entry point writes into: "the 10 bytes of its DevCode".
std::string_view output_of(Entry entry) noexcept;

bool same_record(const EDevCode& a, const EDevCode& b) noexcept;
// The first ten bytes of an EDevCode and a DevCode.
bool same_record(const EDevCode& a, const DevCode& b) noexcept;

// text must have at most 99 units. The entry point must be present.
EDevAnswer text_to_edevcode(const GeneratorApi& api, kx_gen g, std::u16string_view text);
DevAnswer text_to_devcode(const GeneratorApi& api, kx_gen g, std::u16string_view text);
TextAnswer edev_to_text(const GeneratorApi& api, kx_gen g, const EDevCode& record);
KindAnswer device_kind(const GeneratorApi& api, kx_gen g, const EDevCode& record);
KindAnswer device_kind_detail(const GeneratorApi& api, kx_gen g, const EDevCode& record);
FlagAnswer device_range_flag(const GeneratorApi& api, kx_gen g, const EDevCode& record);
RangeAnswer device_range(const GeneratorApi& api, kx_gen g, const EDevCode& record);
FlagAnswer size_check_kind(const GeneratorApi& api, kx_gen g, const DevCode& record);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_CALLS_HPP
