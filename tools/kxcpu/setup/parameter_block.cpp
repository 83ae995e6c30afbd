#include "setup/parameter_block.hpp"

#include <charconv>
#include <cstring>

#include "common/device_name_table.hpp"
#include "exit_status.hpp"
#include "input/file_contents.hpp"
#include "kxcodegen_reference.h"

namespace kxcli {
namespace {

std::uint32_t read_u32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool equal_ignoring_case(std::u16string_view name, std::string_view text) {
    if (name.size() != text.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (name[i] != static_cast<unsigned char>(c)) return false;
    }
    return true;
}

bool parse_number(std::string_view text, std::uint64_t limit, std::uint64_t& value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && value <= limit;
}

std::uint8_t device_code(std::string_view device, std::string_view entry) {
    for (const kx::DeviceName& row : kx::kDeviceNameTable) {
        if ((row.code & 0xFF) == 0) break;
        if (equal_ignoring_case(row.name_view(), device)) return static_cast<std::uint8_t>(row.code & 0xFF);
    }
    std::uint64_t code = 0;
    if (parse_number(device, 0xFF, code) && code != 0) return static_cast<std::uint8_t>(code);
    throw SetupError("--device-points: in \"" + std::string(entry) + "\", " + std::string(device) +
                     " is neither a device name nor a device code from 0x01 to 0xFF");
}

std::uint32_t point_count(std::string_view points, std::string_view entry) {
    if (points == "none" || points == "NONE") return KX_CG_POINTS_NO_RANGE;
    std::uint64_t value = 0;
    if (!parse_number(points, 0xFFFFFFFEu, value))
        throw SetupError("--device-points: in \"" + std::string(entry) +
                         "\", the point count is not a number from 0 to 4294967294 or \"none\"");
    return static_cast<std::uint32_t>(value);
}

}  // namespace

ParameterBlock ParameterBlock::from_file(const std::string& path) {
    const std::vector<std::uint8_t> bytes = read_file_contents(path, kMaxFileBytes, "the parameter block file");
    if (bytes.size() < 4)
        throw SetupError("the parameter block file " + path + " is shorter than its 4-byte word count");
    const std::uint64_t words = read_u32(bytes.data());
    if (4 + 2 * words > bytes.size())
        throw SetupError("the parameter block file " + path + " declares " + std::to_string(words) +
                         " words of items but holds only " + std::to_string((bytes.size() - 4) / 2));
    ParameterBlock block;
    block.bytes_ = static_cast<std::size_t>(4 + 2 * words);
    block.words_.resize((block.bytes_ + 1) / 2);
    std::memcpy(block.words_.data(), bytes.data(), block.bytes_);
    return block;
}

ParameterBlock ParameterBlock::from_device_points(std::string_view text) {
    std::vector<std::uint16_t> entries;
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of(", \t");
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (entry.empty()) continue;
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
            throw SetupError("--device-points: \"" + std::string(entry) + "\" is not DEVICE=POINTS");
        if (++count > KX_CG_MAX_POINT_ENTRIES)
            throw SetupError("--device-points: more than " + std::to_string(KX_CG_MAX_POINT_ENTRIES) + " entries");
        const std::uint32_t points = point_count(entry.substr(equals + 1), entry);
        entries.push_back(device_code(entry.substr(0, equals), entry));
        entries.push_back(static_cast<std::uint16_t>(points & 0xFFFF));
        entries.push_back(static_cast<std::uint16_t>(points >> 16));
    }
    if (entries.empty()) throw SetupError("--device-points: no DEVICE=POINTS entry given");

    const auto item_words = static_cast<std::uint32_t>(3 + entries.size());
    ParameterBlock block;
    block.words_ = {static_cast<std::uint16_t>(item_words & 0xFFFF), static_cast<std::uint16_t>(item_words >> 16),
                    static_cast<std::uint16_t>(item_words & 0xFFFF), static_cast<std::uint16_t>(item_words >> 16),
                    static_cast<std::uint16_t>(KX_CG_ITEM_DEVICE_POINTS)};
    block.words_.insert(block.words_.end(), entries.begin(), entries.end());
    block.bytes_ = block.words_.size() * 2;
    return block;
}

}  // namespace kxcli
