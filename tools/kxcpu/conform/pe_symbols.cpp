// The export name table of a PE file (a Windows DLL, 32 or 64 bits), found
// through the export directory of the optional header. Addresses in the file
// are RVAs, mapped to file offsets through the section table; every offset
// and size comes from the file and is checked against it before it is read.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "conform/library_symbols.hpp"

namespace kxcli::conform {
namespace {

constexpr std::uint16_t kPe32 = 0x10B;
constexpr std::uint16_t kPe32Plus = 0x20B;
constexpr std::uint32_t kMaxNames = 1 << 16;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> file) : file_(file) {}

    // Little-endian; nullopt when [offset, offset + bytes) is not inside the file.
    std::optional<std::uint32_t> unsigned_at(std::uint64_t offset, unsigned bytes) const noexcept {
        if (offset > file_.size() || bytes > file_.size() - offset) return std::nullopt;
        std::uint32_t value = 0;
        for (unsigned i = bytes; i-- > 0;) value = value << 8 | file_[offset + i];
        return value;
    }
    std::optional<std::string> string_at(std::uint64_t offset) const {
        if (offset >= file_.size()) return std::nullopt;
        const auto* begin = reinterpret_cast<const char*>(file_.data() + offset);
        const auto* end = static_cast<const char*>(std::memchr(begin, '\0', file_.size() - offset));
        if (end == nullptr) return std::nullopt;
        return std::string(begin, end);
    }

private:
    std::span<const std::uint8_t> file_;
};

struct Section {
    std::uint32_t address = 0;  // RVA
    std::uint32_t size = 0;     // of its raw data in the file
    std::uint32_t offset = 0;   // of its raw data in the file
};

// The section table, with RVAs mapped to file offsets.
class Sections {
public:
    Sections(const Reader& pe, std::uint64_t table, std::uint32_t count) {
        constexpr std::uint64_t kHeaderBytes = 40;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t at = table + i * kHeaderBytes;
            const auto virtual_size = pe.unsigned_at(at + 8, 4);
            const auto address = pe.unsigned_at(at + 12, 4);
            const auto raw_size = pe.unsigned_at(at + 16, 4);
            const auto raw_offset = pe.unsigned_at(at + 20, 4);
            if (!virtual_size || !address || !raw_size || !raw_offset) {
                complete_ = false;
                return;
            }
            sections_.push_back({*address, std::min(*virtual_size, *raw_size), *raw_offset});
        }
    }
    bool complete() const noexcept { return complete_; }
    // The file offset of an RVA, when bytes from it lie in one section.
    std::optional<std::uint64_t> offset_of(std::uint32_t rva, std::uint32_t bytes) const noexcept {
        for (const Section& s : sections_) {
            if (rva >= s.address && rva - s.address <= s.size && bytes <= s.size - (rva - s.address))
                return std::uint64_t{s.offset} + (rva - s.address);
        }
        return std::nullopt;
    }

private:
    std::vector<Section> sections_;
    bool complete_ = true;
};

ExportedSymbols failure(std::string why) {
    ExportedSymbols none;
    none.why = std::move(why);
    return none;
}

}  // namespace

ExportedSymbols read_pe_symbols(std::span<const std::uint8_t> file) {
    const Reader pe(file);
    const auto header = pe.unsigned_at(0x3C, 4);  // e_lfanew
    const auto signature = header ? pe.unsigned_at(*header, 4) : std::nullopt;
    if (!signature || *signature != 0x00004550) return failure("a PE file without its PE header");
    const std::uint64_t coff = *header + 4;
    const auto machine = pe.unsigned_at(coff, 2);
    const auto section_count = pe.unsigned_at(coff + 2, 2);
    const auto optional_size = pe.unsigned_at(coff + 16, 2);
    const std::uint64_t optional = coff + 20;
    const auto magic = pe.unsigned_at(optional, 2);
    if (!machine || !section_count || !optional_size || !magic || (*magic != kPe32 && *magic != kPe32Plus))
        return failure("a PE file with a malformed header");
    const bool wide = *magic == kPe32Plus;
    // The data directories follow NumberOfRvaAndSizes; the export table is the first.
    const std::uint64_t directories_count_at = optional + (wide ? 108 : 92);
    const auto directories = pe.unsigned_at(directories_count_at, 4);
    const auto exports_rva = pe.unsigned_at(directories_count_at + 4, 4);
    if (!directories || !exports_rva || *directories == 0 || *exports_rva == 0)
        return failure("a PE file without an export table");
    const Sections sections(pe, optional + *optional_size, *section_count);
    if (!sections.complete()) return failure("a PE file whose section table lies outside it");

    // IMAGE_EXPORT_DIRECTORY: NumberOfNames at 24, AddressOfNames at 32.
    const auto directory = sections.offset_of(*exports_rva, 40);
    const auto name_count = directory ? pe.unsigned_at(*directory + 24, 4) : std::nullopt;
    const auto names_rva = directory ? pe.unsigned_at(*directory + 32, 4) : std::nullopt;
    if (!name_count || !names_rva || *name_count > kMaxNames)
        return failure("a PE file whose export directory lies outside it");
    const auto names = *name_count == 0 ? std::optional<std::uint64_t>(0)
                                        : sections.offset_of(*names_rva, *name_count * 4);
    if (!names) return failure("a PE file whose export names lie outside it");

    ExportedSymbols exported;
    exported.read = true;
    exported.format = wide ? "PE32+ (64-bit)" : "PE32 (32-bit)";
    for (std::uint32_t i = 0; i < *name_count; ++i) {
        const auto name_rva = pe.unsigned_at(*names + 4 * i, 4);
        const auto name_at = name_rva ? sections.offset_of(*name_rva, 1) : std::nullopt;
        const auto text = name_at ? pe.string_at(*name_at) : std::nullopt;
        if (!text) return failure("a PE file with an export name outside it");
        exported.names.push_back(*text);
    }
    return exported;
}

}  // namespace kxcli::conform
