// The dynamic symbol table of an ELF file (32 or 64 bits, either byte
// order), found through the section headers. Every offset and size comes
// from the file and is checked against it before it is read.
#include <cstring>
#include <optional>

#include "conform/library_symbols.hpp"

namespace kxcli::conform {
namespace {

constexpr std::uint32_t kDynamicSymbols = 11; // SHT_DYNSYM
constexpr std::uint16_t kUndefined = 0;       // SHN_UNDEF
constexpr std::uint16_t kAbsolute = 0xFFF1;   // SHN_ABS
constexpr unsigned kGlobal = 1, kWeak = 2, kUnique = 10;
constexpr unsigned kHidden = 2, kInternal = 1;

class Reader {
public:
    Reader(std::span<const std::uint8_t> file, bool wide, bool big_endian)
        : file_(file), wide_(wide), big_(big_endian) {}

    bool wide() const noexcept { return wide_; }
    // nullopt when [offset, offset + bytes) is not inside the file.
    std::optional<std::uint64_t> unsigned_at(std::uint64_t offset, unsigned bytes) const noexcept {
        if (offset > file_.size() || bytes > file_.size() - offset) return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            const std::uint8_t byte = file_[offset + (big_ ? i : bytes - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }
    // A word: 8 bytes in a 64-bit file, 4 in a 32-bit one.
    std::optional<std::uint64_t> word_at(std::uint64_t offset) const noexcept { return unsigned_at(offset, wide_ ? 8 : 4); }
    // The NUL-terminated string at offset inside [start, start + size).
    std::optional<std::string> string_at(std::uint64_t start, std::uint64_t size, std::uint64_t offset) const {
        if (start > file_.size() || size > file_.size() - start || offset >= size) return std::nullopt;
        const auto* begin = reinterpret_cast<const char*>(file_.data() + start + offset);
        const auto* end = static_cast<const char*>(std::memchr(begin, '\0', static_cast<std::size_t>(size - offset)));
        if (end == nullptr) return std::nullopt;
        return std::string(begin, end);
    }

private:
    std::span<const std::uint8_t> file_;
    bool wide_;
    bool big_;
};

struct Section {
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
    std::uint64_t entry_size = 0;
};

std::optional<Section> section_at(const Reader& elf, std::uint64_t header) {
    const auto type = elf.unsigned_at(header + 4, 4);
    const unsigned word = elf.wide() ? 8 : 4;
    // sh_name, sh_type, sh_flags, sh_addr, sh_offset, sh_size, sh_link, sh_info, sh_addralign, sh_entsize
    const std::uint64_t offset_at = header + 8 + 2 * word;
    const auto offset = elf.word_at(offset_at);
    const auto size = elf.word_at(offset_at + word);
    const auto link = elf.unsigned_at(offset_at + 2 * word, 4);
    const auto entry_size = elf.word_at(offset_at + 2 * word + 8 + word);
    if (!type || !offset || !size || !link || !entry_size) return std::nullopt;
    return Section{static_cast<std::uint32_t>(*type), *offset, *size, static_cast<std::uint32_t>(*link), *entry_size};
}

ExportedSymbols failure(std::string why) {
    ExportedSymbols none;
    none.why = std::move(why);
    return none;
}

}  // namespace

ExportedSymbols read_elf_symbols(std::span<const std::uint8_t> file) {
    if (file.size() < 16 || (file[4] != 1 && file[4] != 2) || (file[5] != 1 && file[5] != 2))
        return failure("an ELF file of an unknown class or byte order");
    const Reader elf(file, file[4] == 2, file[5] == 2);
    const unsigned word = elf.wide() ? 8 : 4;
    // e_shoff follows e_ident, e_type, e_machine, e_version, e_entry, e_phoff.
    const auto section_headers = elf.word_at(24 + 2 * word);
    const std::uint64_t sizes_at = 24 + 3 * word + 4 + 2 + 2 + 2; // e_flags, e_ehsize, e_phentsize, e_phnum
    const auto header_size = elf.unsigned_at(sizes_at, 2);
    const auto header_count = elf.unsigned_at(sizes_at + 2, 2);
    if (!section_headers || !header_size || !header_count || *section_headers == 0)
        return failure("an ELF file without section headers");

    std::optional<Section> symbols;
    for (std::uint64_t i = 0; i < *header_count && !symbols; ++i) {
        const auto section = section_at(elf, *section_headers + i * *header_size);
        if (!section) return failure("an ELF file whose section headers lie outside it");
        if (section->type == kDynamicSymbols) symbols = section;
    }
    if (!symbols) return failure("an ELF file without a dynamic symbol table");
    const auto strings = symbols->link < *header_count
                             ? section_at(elf, *section_headers + symbols->link * *header_size)
                             : std::nullopt;
    const std::uint64_t entry_size = elf.wide() ? 24 : 16;
    if (!strings || symbols->entry_size != entry_size) return failure("an ELF file with a malformed dynamic symbol table");

    ExportedSymbols exported;
    exported.read = true;
    exported.format = elf.wide() ? "ELF 64-bit" : "ELF 32-bit";
    for (std::uint64_t at = symbols->offset + entry_size; at + entry_size <= symbols->offset + symbols->size;
         at += entry_size) {
        // Elf64_Sym: name, info, other, shndx, value, size; Elf32_Sym: name, value, size, info, other, shndx.
        const std::uint64_t info_at = elf.wide() ? at + 4 : at + 12;
        const auto name = elf.unsigned_at(at, 4);
        const auto info = elf.unsigned_at(info_at, 1);
        const auto other = elf.unsigned_at(info_at + 1, 1);
        const auto section = elf.unsigned_at(info_at + 2, 2);
        const auto value = elf.wide() ? elf.word_at(at + 8) : elf.word_at(at + 4);
        if (!name || !info || !other || !section || !value)
            return failure("an ELF file whose dynamic symbol table lies outside it");
        const unsigned binding = static_cast<unsigned>(*info >> 4);
        const unsigned visibility = static_cast<unsigned>(*other & 3);
        if (*section == kUndefined || (binding != kGlobal && binding != kWeak && binding != kUnique)) continue;
        if (visibility == kHidden || visibility == kInternal) continue;
        // A version definition is an absolute symbol at 0, not a function.
        if (*section == kAbsolute && *value == 0) continue;
        const auto text = elf.string_at(strings->offset, strings->size, *name);
        if (!text) return failure("an ELF file with a symbol name outside its string table");
        exported.names.push_back(*text);
    }
    return exported;
}

}  // namespace kxcli::conform
