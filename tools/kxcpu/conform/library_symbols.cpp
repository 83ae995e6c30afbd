#include "conform/library_symbols.hpp"

#include <fstream>
#include <iterator>
#include <variant>
#include <vector>

#include "text/utf8_path.hpp"

namespace kxcli::conform {
namespace {

// Larger files are not libraries anyone writes by hand.
constexpr std::streamoff kMaxFileBytes = 1 << 30;

// The size test must come first, as std::equal would otherwise read past a file shorter than the
// magic. The cast makes the comparison independent of whether char is signed.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// The whole file, or why it cannot be read.
std::variant<std::vector<std::uint8_t>, const char*> read_whole_file(const std::string& path) {
    // Opening at the end lets tellg give the size, which is why the position goes back to 0 before
    // the read.
    std::ifstream in(path_from_utf8(path), std::ios::binary | std::ios::ate);
    if (!in) return "the file cannot be opened";
    const std::streamoff size = in.tellg();
    // tellg answers -1 on failure, which the first test catches before the cast to size_t. A file
    // of exactly 1 << 30 bytes is still accepted.
    if (size < 0 || size > kMaxFileBytes) return "the file's size cannot be read, or it is larger than 1 GiB";
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return "the file cannot be read";
    return bytes;
}

}  // namespace

ExportedSymbols read_exported_symbols(const std::string& path) {
    const auto file = read_whole_file(path);
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&file)) return read_library_symbols(*bytes);
    ExportedSymbols none;
    none.why = std::get<const char*>(file);
    return none;
}

std::optional<std::string> read_library_version(const std::string& path) {
    const auto file = read_whole_file(path);
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&file);
    if (bytes == nullptr) return std::nullopt;
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the E
    // would become part of the \x7F escape.
    if (starts_with(*bytes, "\x7F" "ELF")) return read_elf_version(*bytes);
    if (starts_with(*bytes, "MZ")) return read_pe_version(*bytes);
    return std::nullopt;
}

ExportedSymbols read_library_symbols(std::span<const std::uint8_t> file) {
    if (starts_with(file, "\x7F" "ELF")) return read_elf_symbols(file);
    if (starts_with(file, "MZ")) return read_pe_symbols(file);
    ExportedSymbols none;
    none.why = "neither an ELF nor a PE file";
    return none;
}

}  // namespace kxcli::conform
