// The dynamic symbol table of an ELF file (32 or 64 bits, either byte
// order), found through the section headers, and the version note. Every
// offset and size comes from the file and is checked against it before it
// is read.
#include <optional>

#include "conform/file_bytes.hpp"
#include "conform/library_symbols.hpp"
#include "kxcpu_version.h"

namespace kxcli::conform {
namespace {

constexpr std::uint32_t kDynamicSymbols = 11; // SHT_DYNSYM
constexpr std::uint32_t kNotes = 7;           // SHT_NOTE
constexpr std::uint16_t kUndefined = 0;       // SHN_UNDEF
constexpr std::uint16_t kAbsolute = 0xFFF1;   // SHN_ABS
constexpr unsigned kGlobal = 1, kWeak = 2, kUnique = 10;
constexpr unsigned kHidden = 2, kInternal = 1;

// An ELF file of a known class and byte order.
class Reader : public FileBytes {
public:
    Reader(std::span<const std::uint8_t> file, bool wide, bool big_endian) noexcept
        : FileBytes(file, big_endian ? Order::Big : Order::Little), wide_(wide) {}

    bool wide() const noexcept { return wide_; }
    // A word: 8 bytes in a 64-bit file, 4 in a 32-bit one.
    std::optional<std::uint64_t> word_at(std::uint64_t offset) const noexcept { return unsigned_at(offset, wide_ ? 8 : 4); }

private:
    bool wide_;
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

struct SectionHeaders {
    std::uint64_t offset = 0;
    std::uint64_t entry_size = 0;
    std::uint64_t count = 0;

    std::optional<Section> at(const Reader& elf, std::uint64_t index) const {
        return index < count ? section_at(elf, offset + index * entry_size) : std::nullopt;
    }
};

// Of an ELF file of a known class and byte order that has section headers.
std::optional<SectionHeaders> section_headers(const Reader& elf) {
    const unsigned word = elf.wide() ? 8 : 4;
    // e_shoff follows e_ident, e_type, e_machine, e_version, e_entry, e_phoff.
    const auto offset = elf.word_at(24 + 2 * word);
    const std::uint64_t sizes_at = 24 + 3 * word + 4 + 2 + 2 + 2; // e_flags, e_ehsize, e_phentsize, e_phnum
    const auto entry_size = elf.unsigned_at(sizes_at, 2);
    const auto count = elf.unsigned_at(sizes_at + 2, 2);
    if (!offset || !entry_size || !count || *offset == 0) return std::nullopt;
    return SectionHeaders{*offset, *entry_size, *count};
}

std::optional<Reader> elf_reader(std::span<const std::uint8_t> file) {
    if (file.size() < 16 || (file[4] != 1 && file[4] != 2) || (file[5] != 1 && file[5] != 2)) return std::nullopt;
    return Reader(file, file[4] == 2, file[5] == 2);
}

// The text of the note of owner "kxcpu" and type KXCPU_VERSION_NOTE_TYPE in
// a note section: 4-byte owner and text sizes and type, then the owner and
// the text, each padded to 4 bytes.
std::optional<std::string> version_in_notes(const Reader& elf, const Section& notes) {
    std::uint64_t at = notes.offset;
    const std::uint64_t end = notes.offset + notes.size;
    while (at + 12 <= end) {
        const auto owner_bytes = elf.unsigned_at(at, 4);
        const auto text_bytes = elf.unsigned_at(at + 4, 4);
        const auto type = elf.unsigned_at(at + 8, 4);
        if (!owner_bytes || !text_bytes || !type) return std::nullopt;
        const std::uint64_t owner_at = at + 12;
        const std::uint64_t text_at = owner_at + (*owner_bytes + 3) / 4 * 4;
        const std::uint64_t next = text_at + (*text_bytes + 3) / 4 * 4;
        if (next > end) return std::nullopt;
        const auto owner = elf.string_in(owner_at, *owner_bytes, 0);
        if (*type == KXCPU_VERSION_NOTE_TYPE && owner && *owner == "kxcpu")
            return elf.string_in(text_at, *text_bytes, 0);
        at = next;
    }
    return std::nullopt;
}

ExportedSymbols failure(std::string why) {
    ExportedSymbols none;
    none.why = std::move(why);
    return none;
}

}  // namespace

ExportedSymbols read_elf_symbols(std::span<const std::uint8_t> file) {
    const std::optional<Reader> reader = elf_reader(file);
    if (!reader) return failure("an ELF file of an unknown class or byte order");
    const Reader& elf = *reader;
    const std::optional<SectionHeaders> headers = section_headers(elf);
    if (!headers) return failure("an ELF file without section headers");

    std::optional<Section> symbols;
    for (std::uint64_t i = 0; i < headers->count && !symbols; ++i) {
        const auto section = headers->at(elf, i);
        if (!section) return failure("an ELF file whose section headers lie outside it");
        if (section->type == kDynamicSymbols) symbols = section;
    }
    if (!symbols) return failure("an ELF file without a dynamic symbol table");
    const auto strings = headers->at(elf, symbols->link);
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
        const auto text = elf.string_in(strings->offset, strings->size, *name);
        if (!text) return failure("an ELF file with a symbol name outside its string table");
        exported.names.push_back(*text);
    }
    return exported;
}

std::optional<std::string> read_elf_version(std::span<const std::uint8_t> file) {
    const std::optional<Reader> elf = elf_reader(file);
    const std::optional<SectionHeaders> headers = elf ? section_headers(*elf) : std::nullopt;
    if (!headers) return std::nullopt;
    for (std::uint64_t i = 0; i < headers->count; ++i) {
        const auto section = headers->at(*elf, i);
        if (!section) return std::nullopt;
        if (section->type != kNotes) continue;
        if (std::optional<std::string> version = version_in_notes(*elf, *section)) return version;
    }
    return std::nullopt;
}

}  // namespace kxcli::conform
