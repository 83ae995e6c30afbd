// Fuzzes the plug-in's preparation of device text: the number prefix split,
// the extended file register checks and rewrite, and the digit conversion,
// with limits taken from the input. Nothing may read or write out of bounds,
// and a rewrite must describe the address its checks accepted.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "kxcpu_plc_va.h"
#include "plugin/radix_convert.hpp"
#include "series/text_preprocessing.hpp"

using namespace kx::series;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

template <class T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto block_limit = take<std::int32_t>(data, size);
    const auto point_limit = take<std::int32_t>(data, size);
    const auto count_in = take<std::int32_t>(data, size);
    const auto radix = take<std::int8_t>(data, size);
    // Copied, so that its units are aligned whatever the offset of the rest.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const std::u16string_view text = units;

    const PointCountSplitResult split = split_point_count(text);
    require(split.rest.size() <= text.size());
    // The one pass finds what a search of the rest finds, and reads the rest
    // again as splitting it would.
    // It also places the rest for a generator, as far as the buffer holds.
    GeneratorText placed;
    const DeviceText read = DeviceText::read(text, placed);
    require(read.rest() == split.rest && read.rest_backslash() == split.rest.find(u'\\'));
    const std::size_t held = std::min(split.rest.size(), placed.size());
    require(std::u16string_view(placed.data(), held) == split.rest.substr(0, held));
    const DeviceText rest = read.rest_text(placed);
    const PointCountSplitResult split_again = split_point_count(split.rest);
    require(rest.prefix() == split_again.prefix && rest.rest() == split_again.rest);
    require(rest.rest_backslash() == split_again.rest.find(u'\\'));

    std::int32_t count = count_in;
    const ExtendedFileRegister rewrite =
        examine_extended_file_register(split.rest, {block_limit, point_limit}, &count);
    if (rewrite.result != KXCPU_POINTS_CUT) require(count == count_in);
    if (rewrite.rewritten) {
        require(rewrite.result == KXCPU_OK);
        require(static_cast<std::int64_t>(rewrite.address) < point_limit);
    }

    // Filled with what no text holds: a text handed on must end in the NUL
    // written for it. A refused one is handed to no generator, and its
    // buffer may be left as it was.
    GeneratorText buffer;
    buffer.fill(u'\xFFFF');
    std::int32_t again = count_in;
    const std::uint32_t prepared =
        prepare_generator_text(split.rest, {block_limit, point_limit}, &again, buffer);
    require(prepared == (rewrite.result != KXCPU_OK ? rewrite.result : prepared));
    if (prepared == KXCPU_OK) require(buffer.back() == u'\0');

    std::int32_t number = 0;
    const std::uint32_t converted = kx::plugin::radix_convert_text(text, radix, &number);
    require(converted == KXCPU_OK || converted == KXCPU_BAD_DEVICE || converted == KXCPU_BAD_NUMBER);
    if (converted == KXCPU_OK) require(number >= 0);
    return 0;
}
