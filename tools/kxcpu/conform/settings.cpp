#include "conform/settings.hpp"

#include <algorithm>

#include "conform/evidence.hpp"
#include "kxcodegen_reference.h"
#include "series/rules_shared_with_tools.hpp"
#include "setup/setup.hpp"

namespace kxcli::conform {
namespace {

using kx::series::load_le16;
using kx::series::load_le32;

void read_device_points(const std::uint8_t* item, std::uint32_t length,
                        std::map<std::uint8_t, std::uint32_t>& points) {
    if (load_le16(item + 4) != KX_CG_ITEM_DEVICE_POINTS) return;
    // Lengths count 16-bit words: three of header, then three per entry. A length of 9 gives two
    // entries, at bytes 6 and 12.
    const std::uint32_t entries = std::min<std::uint32_t>((length - 3) / 3, KX_CG_MAX_POINT_ENTRIES);
    for (std::uint32_t e = 0; e < entries; ++e) {
        const std::uint8_t* entry = item + 2 * (3 + 3 * e);
        // The point count is stored low word first: the words 0x2000 and 0x0001 make 0x00012000,
        // or 73728.
        points.insert_or_assign(static_cast<std::uint8_t>(load_le16(entry) & 0xFF),
                                static_cast<std::uint32_t>(load_le16(entry + 2)) |
                                    static_cast<std::uint32_t>(load_le16(entry + 4)) << 16);
    }
}

}  // namespace

ConformSettings::ConformSettings(const CommandOptions& options)
    : library_(options.conform.library), block_(parameter_block_of(options.setup)), corpus_(built_in_corpus()) {
    open_items_.cpu_type = options.setup.cpu_type;
    if (const auto* block = static_cast<const std::uint8_t*>(block_.data())) {
        kx::series::for_each_device_item(load_le32(block), block + 4, [&](const std::uint8_t* item, std::uint32_t length) {
            open_items_.items.push_back(item);
            read_device_points(item, length, device_points_);
        });
    }
    if (!options.conform.corpus_file.empty()) add_corpus_file(corpus_, options.conform.corpus_file);
}

std::string open_input(const ConformSettings& settings) {
    const std::size_t items = settings.open_items().items.size();
    return "Open(CPU type " + shown_hex(settings.open_items().cpu_type) + ", " + std::to_string(items) +
           (items == 1 ? " device item)" : " device items)");
}

}  // namespace kxcli::conform
