// What the library knows about each device and qualifier: the names and radices
// of the device name table, plus the family and default point count of each
// device.
#ifndef KX_CODEGEN_DEVICE_CATALOG_HPP
#define KX_CODEGEN_DEVICE_CATALOG_HPP

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device_name_table.hpp"
#include "kxcodegen_reference.h"

namespace kx::codegen {

enum class Family : std::uint8_t {
    Bit,              // one point per number
    Word,             // a 16-bit word
    BufferMemory,     // G, HG: module buffer memory, only under a U qualifier
    FileRegister,     // R, ZR: numbers beyond 65535 are split over ExtNumber
    CurrentValue,     // TN, CN, STN
    LongCurrentValue, // LTN, LSTN, LCN
    LongIndex,        // LZ
    Constant,         // K, H
};

inline constexpr std::uint32_t kNoRange = KX_CG_POINTS_NO_RANGE;

struct Device {
    std::uint8_t code;
    std::u16string_view name; // upper case
    std::uint8_t radix;       // 10 or 16
    Family family;
    std::uint8_t size;        // access size class: 1 bit, 2 word, 3 or 4 for the long devices
    std::uint32_t default_points;

    constexpr bool takes_bit_suffix() const {
        return family == Family::Word || family == Family::BufferMemory ||
               family == Family::FileRegister || family == Family::CurrentValue;
    }
    constexpr bool takes_index_suffix() const { return family != Family::Constant; }
    constexpr bool needs_qualifier() const { return family == Family::BufferMemory; }
};

namespace detail {
constexpr Device table_device(std::uint8_t code, Family family, std::uint32_t points) {
    const DeviceName* row = find_device_name(code); // a code the table lacks fails to compile
    return {code, row->name_view(), static_cast<std::uint8_t>(row->radix), family,
            static_cast<std::uint8_t>(row->kind), points};
}
}  // namespace detail

// Every device row of the device name table, then the two constants.
inline constexpr auto kDevices = [] {
    using detail::table_device;
    using F = Family;
    return std::array{
        table_device(0x01, F::Bit, 8192),     table_device(0x02, F::Bit, 2048),    // M SM
        table_device(0x03, F::Bit, 8192),     table_device(0x04, F::Bit, 2048),    // L F
        table_device(0x05, F::Bit, 2048),     table_device(0x08, F::Bit, 8192),    // V S
        table_device(0x10, F::Bit, 8192),     table_device(0x11, F::Bit, 8192),    // X Y
        table_device(0x12, F::Bit, 16),       table_device(0x13, F::Bit, 16),      // FX FY
        table_device(0x14, F::Bit, 8192),     table_device(0x15, F::Bit, 2048),    // B SB
        table_device(0x16, F::Bit, 8192),     table_device(0x17, F::Bit, 8192),    // DX DY
        table_device(0x20, F::Word, 12288),   table_device(0x21, F::Word, 2048),   // D SD
        table_device(0x22, F::Word, 5),                                            // FD
        table_device(0x23, F::BufferMemory, kNoRange),                             // G
        table_device(0x27, F::FileRegister, 32768),                                // R
        table_device(0x28, F::FileRegister, kNoRange),                             // ZR
        table_device(0x2C, F::Word, 524288),                                       // RD
        table_device(0x2E, F::BufferMemory, kNoRange),                             // HG
        table_device(0x30, F::Word, 8192),    table_device(0x31, F::Word, 2048),   // W SW
        table_device(0x3F, F::Word, kNoRange),                                     // Q
        table_device(0x40, F::Bit, 2048),     table_device(0x41, F::Bit, 2048),    // TC TS
        table_device(0x42, F::CurrentValue, 2048),                                 // TN
        table_device(0x44, F::Bit, 1024),     table_device(0x45, F::Bit, 1024),    // CC CS
        table_device(0x46, F::CurrentValue, 1024),                                 // CN
        table_device(0x48, F::Bit, 1024),     table_device(0x49, F::Bit, 1024),    // STC STS
        table_device(0x4A, F::CurrentValue, 1024),                                 // STN
        table_device(0x50, F::Bit, 1024),     table_device(0x51, F::Bit, 1024),    // LTC LTS
        table_device(0x52, F::LongCurrentValue, 1024),                             // LTN
        table_device(0x54, F::Bit, 1024),     table_device(0x55, F::Bit, 1024),    // LCC LCS
        table_device(0x56, F::LongCurrentValue, 1024),                             // LCN
        table_device(0x58, F::Bit, 1024),     table_device(0x59, F::Bit, 1024),    // LSTC LSTS
        table_device(0x5A, F::LongCurrentValue, 1024),                             // LSTN
        table_device(0x60, F::Word, 20),                                           // Z
        table_device(0x62, F::LongIndex, 2),                                       // LZ
        table_device(0x72, F::Bit, 320),                                           // BL
        table_device(0xE3, F::Word, kNoRange),  table_device(0xE8, F::Word, kNoRange), // GV: UV:
        table_device(0xEA, F::Word, kNoRange),  table_device(0xEB, F::Word, kNoRange), // LV: LLV:
        Device{KX_CG_CODE_DECIMAL_CONSTANT, u"K", 10, F::Constant, 2, kNoRange},
        Device{KX_CG_CODE_HEX_CONSTANT, u"H", 16, F::Constant, 2, kNoRange},
    };
}();

// A qualifier: the module or network part written before a backslash.
struct Qualifier {
    std::uint8_t code;
    std::u16string_view name;
    std::uint8_t radix;
    std::array<std::uint8_t, 6> devices; // the device codes allowed after it; 0 pads
    constexpr bool admits(std::uint8_t device_code) const {
        return device_code != 0 &&
               std::find(devices.begin(), devices.end(), device_code) != devices.end();
    }
};

// Qualifier numbers stay below 0x1000: the plug-in builds the address word of a
// U or J text from ExtNumber >> 12, which is then 0.
inline constexpr std::uint32_t kMaxQualifierNumber = 0xFFF;

namespace detail {
constexpr Qualifier table_qualifier(std::uint8_t code, std::array<std::uint8_t, 6> devices) {
    const DeviceName* row = find_device_name(code);
    return {code, row->name_view(), static_cast<std::uint8_t>(row->radix), devices};
}
}  // namespace detail

// Module access U<hex>\, network access J<dec>\, SFC block BL<dec>\. Their
// device sets are disjoint, so a qualifier written without its number can be
// told from the device alone.
inline constexpr std::array kQualifiers{
    detail::table_qualifier(0xD0, {0x23, 0x2E}),                         // U: G HG
    detail::table_qualifier(0xD1, {0x10, 0x11, 0x14, 0x30, 0x15, 0x31}), // J: X Y B W SB SW
    detail::table_qualifier(0xD2, {0x08}),                               // BL: S
};

namespace detail {
static_assert(kDevices.size() < kNoIndex);
inline constexpr auto kDeviceIndexByCode = index_by_code(kDevices, [](const Device& d) { return d.code; });
}  // namespace detail

constexpr const Device* device_by_code(std::uint8_t code) {
    const std::uint8_t index = detail::kDeviceIndexByCode[code];
    return index == kNoIndex ? nullptr : &kDevices[index];
}

constexpr const Qualifier* qualifier_by_code(std::uint8_t code) {
    for (const Qualifier& qualifier : kQualifiers)
        if (qualifier.code == code) return &qualifier;
    return nullptr;
}

constexpr const Qualifier* qualifier_admitting(std::uint8_t device_code) {
    for (const Qualifier& qualifier : kQualifiers)
        if (qualifier.admits(device_code)) return &qualifier;
    return nullptr;
}

namespace detail {
// Device and qualifier names are 1 to 4 units, each a letter or ':'.
inline constexpr std::size_t kLongestName = 4;
inline constexpr unsigned kNameSymbols = 27; // A to Z, then ':'
inline constexpr unsigned kNoSymbol = kNameSymbols;

// The symbol of a unit in a name, in either case; kNoSymbol for a unit that
// no name holds.
constexpr unsigned name_symbol(char16_t c) {
    const unsigned letter = static_cast<unsigned>(c | 0x20u) - u'a'; // wraps for units below 'a' | 0x20
    if (letter < 26) return letter;
    return c == u':' ? 26 : kNoSymbol;
}

// The names as a tree of their units: node 0 is the empty prefix, each other
// node a prefix of some name. Each node holds the device and the qualifier of
// the longest names that are its prefix or itself, so the last node a walk
// reaches answers for it. No name goes on with kNoSymbol.
struct alignas(32) NameNode { // (32 bytes: a node's place is its number shifted)
    std::array<std::uint8_t, kNameSymbols + 1> next{}; // the node one symbol on; 0 for none
    std::uint8_t device = kNoIndex;                     // into kDevices
    std::uint8_t qualifier = kNoIndex;                  // into kQualifiers
};

template <std::size_t Capacity>
struct NameTree {
    std::array<NameNode, Capacity> nodes{};
    std::size_t size = 1;

    constexpr NameNode& node_of(std::u16string_view name) {
        std::size_t at = 0;
        for (const char16_t c : name) {
            std::uint8_t& next = nodes[at].next[name_symbol(c)];
            if (next == 0) next = static_cast<std::uint8_t>(size++);
            at = next;
        }
        return nodes[at];
    }
};

template <std::size_t Capacity>
constexpr NameTree<Capacity> build_name_tree() {
    NameTree<Capacity> tree;
    for (std::size_t i = 0; i < kDevices.size(); ++i) tree.node_of(kDevices[i].name).device = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < kQualifiers.size(); ++i)
        tree.node_of(kQualifiers[i].name).qualifier = static_cast<std::uint8_t>(i);
    // A node comes after its parent: in order, each inherits what its parent holds by then.
    for (std::size_t parent = 0; parent < tree.size; ++parent) {
        for (const std::uint8_t child : tree.nodes[parent].next) {
            if (child == 0) continue;
            NameNode& node = tree.nodes[child];
            if (node.device == kNoIndex) node.device = tree.nodes[parent].device;
            if (node.qualifier == kNoIndex) node.qualifier = tree.nodes[parent].qualifier;
        }
    }
    return tree;
}

inline constexpr std::size_t kNameNodes = build_name_tree<256>().size;
static_assert(kNameNodes < 256, "node numbers are bytes");
inline constexpr auto kNameTree = build_name_tree<kNameNodes>();
}  // namespace detail

// What names start a text: the device with the longest name, and the
// qualifier whose name it is or which is a prefix of it.
struct NamesAt {
    const Device* device = nullptr;
    const Qualifier* qualifier = nullptr;
};

// The names that start the units from text up to end, without regard to
// case; nothing at or past end is read.
constexpr NamesAt names_at(const char16_t* text, const char16_t* end) {
    const std::size_t walk = std::min<std::size_t>(detail::kLongestName, static_cast<std::size_t>(end - text));
    std::size_t node = 0;
    for (std::size_t length = 0; length < walk; ++length) {
        const std::size_t next = detail::kNameTree.nodes[node].next[detail::name_symbol(text[length])];
        if (next == 0) break;
        node = next;
    }
    const detail::NameNode& reached = detail::kNameTree.nodes[node];
    return {reached.device == kNoIndex ? nullptr : &kDevices[reached.device],
            reached.qualifier == kNoIndex ? nullptr : &kQualifiers[reached.qualifier]};
}

// Every row of the device name table is a device or a qualifier here.
static_assert([] {
    for (const DeviceName& row : kDeviceNameTable) {
        const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
        if (code == 0) break;
        // (codes compared, not pointers: GCC's sanitizers make null tests non-constant)
        const auto same_code = [code](const auto& entry) { return entry.code == code; };
        if (std::none_of(kDevices.begin(), kDevices.end(), same_code) &&
            std::none_of(kQualifiers.begin(), kQualifiers.end(), same_code))
            return false;
    }
    return true;
}());

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DEVICE_CATALOG_HPP
