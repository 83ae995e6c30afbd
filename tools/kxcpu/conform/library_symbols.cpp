#include "conform/library_symbols.hpp"

#include <fstream>
#include <iterator>

#include "utf8_path.hpp"

namespace kxcli::conform {
namespace {

// Larger files are not libraries anyone writes by hand.
constexpr std::streamoff kMaxFileBytes = 1 << 30;

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

}  // namespace

ExportedSymbols read_exported_symbols(const std::string& path) {
    ExportedSymbols none;
    std::ifstream in(path_from_utf8(path), std::ios::binary | std::ios::ate);
    if (!in) {
        none.why = "the file cannot be opened";
        return none;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxFileBytes) {
        none.why = "the file's size cannot be read, or it is larger than 1 GiB";
        return none;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        none.why = "the file cannot be read";
        return none;
    }
    return read_library_symbols(bytes);
}

ExportedSymbols read_library_symbols(std::span<const std::uint8_t> file) {
    if (starts_with(file, "\x7F" "ELF")) return read_elf_symbols(file);
    if (starts_with(file, "MZ")) return read_pe_symbols(file);
    ExportedSymbols none;
    none.why = "neither an ELF nor a PE file";
    return none;
}

}  // namespace kxcli::conform
