// Where the code generator libraries are named in the registry, and which of
// the three a CPU type selects. Shared by the bridge and by hosts that
// report on it.
#ifndef KX_BRIDGE_GENERATOR_SELECTION_HPP
#define KX_BRIDGE_GENERATOR_SELECTION_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx::bridge {

enum class GeneratorKind { Main, Pkt, Tl };

struct GeneratorKey {
    GeneratorKind kind;
    std::string_view label;   // "main", "PKT", "TL"
    std::u16string_view key;  // under HKEY_LOCAL_MACHINE, value "CodeGeneratorName"
};

// The literals are NUL-terminated, so data() serves the registry's C API.
inline constexpr std::u16string_view kCurrentVersionKey = u"SOFTWARE\\ZANDOVER\\Quillon\\CurrentVersion";
inline constexpr std::u16string_view kInstallPathValue = u"InstallPath";
inline constexpr std::u16string_view kGeneratorNameValue = u"CodeGeneratorName";
// The folder below InstallPath that holds the libraries.
inline constexpr std::u16string_view kLibraryFolder = u"CodeGenerator\\";

inline constexpr std::array<GeneratorKey, 3> kGeneratorKeys = {{
    {GeneratorKind::Main, "main", u"SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorW"},
    {GeneratorKind::Pkt, "PKT", u"SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorWPKT"},
    {GeneratorKind::Tl, "TL", u"SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorWTL"},
}};

constexpr const GeneratorKey& generator_key(GeneratorKind kind) {
    return kGeneratorKeys[static_cast<std::size_t>(kind)];
}

// 0x210 to 0x21F in the low 16 bits.
constexpr bool is_pkt_type(std::uint32_t type) { return (type & 0xFFF0u) == 0x210u; }
// 0x1010 to 0x101F in the low 16 bits, except 0x1018 and 0x101C.
constexpr bool is_tl_type(std::uint32_t type) {
    return (type & 0xFFF0u) == 0x1010u && type != 0x1018u && type != 0x101Cu;
}
// 0x1041 to 0x1043: the main library's, like every other type outside PKT and TL.
constexpr bool is_1041_type(std::uint32_t type) { return type >= 0x1041u && type <= 0x1043u; }

constexpr GeneratorKind generator_for_cpu_type(std::uint32_t type) {
    if (is_pkt_type(type)) return GeneratorKind::Pkt;
    if (is_tl_type(type)) return GeneratorKind::Tl;
    return GeneratorKind::Main;
}

}  // namespace kx::bridge

#endif  // KX_BRIDGE_GENERATOR_SELECTION_HPP
