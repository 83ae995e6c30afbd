// The names a library file exports and the version it carries, read from the
// file itself (no tool is run, the library is not loaded): the reader for the
// file's format is chosen by its first bytes, the dynamic symbol table and
// notes of an ELF file (elf_symbols.cpp) or the export name table and
// version resource of a PE file, a Windows DLL (pe_symbols.cpp).
#ifndef KXCPU_CONFORM_LIBRARY_SYMBOLS_HPP
#define KXCPU_CONFORM_LIBRARY_SYMBOLS_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kxcli::conform {

struct ExportedSymbols {
    bool read = false;
    std::string format;               // "ELF 64-bit", "PE32 (32-bit)", when read
    std::vector<std::string> names;   // defined functions and data others can bind to
    std::string why;                  // when not read
};

ExportedSymbols read_exported_symbols(const std::string& path);
// The same, on the whole file's bytes.
ExportedSymbols read_library_symbols(std::span<const std::uint8_t> file);

// The version of the library: the text of its ELF note of owner "kxcpu"
// (KXCPU_LIBRARY_VERSION_NOTE, kxcpu_version.h), or the file version of its
// VERSIONINFO resource ("0.2.0"); nullopt when it carries none or the file
// cannot be read.
std::optional<std::string> read_library_version(const std::string& path);

// The readers, on the whole file.
ExportedSymbols read_elf_symbols(std::span<const std::uint8_t> file);
ExportedSymbols read_pe_symbols(std::span<const std::uint8_t> file);
std::optional<std::string> read_elf_version(std::span<const std::uint8_t> file);
std::optional<std::string> read_pe_version(std::span<const std::uint8_t> file);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_LIBRARY_SYMBOLS_HPP
