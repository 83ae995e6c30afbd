// The export name table of a PE file (a Windows DLL, 32 or 64 bits), found
// through the export directory of the optional header, and the file version
// of its VERSIONINFO resource. Addresses in the file are RVAs, mapped to
// file offsets through the section table; every offset and size comes from
// the file and is checked against it before it is read.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

#include "conform/file_bytes.hpp"
#include "conform/library_symbols.hpp"

namespace kxcli::conform {
namespace {

constexpr std::uint16_t kPe32 = 0x10B;
constexpr std::uint16_t kPe32Plus = 0x20B;
constexpr std::uint32_t kMaxNames = 1 << 16;

// Every field of a PE file is little-endian.
using Reader = FileBytes;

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
            const auto virtual_size = pe.unsigned32_at(at + 8, 4);
            const auto address = pe.unsigned32_at(at + 12, 4);
            const auto raw_size = pe.unsigned32_at(at + 16, 4);
            const auto raw_offset = pe.unsigned32_at(at + 20, 4);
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

// The headers that locate everything else.
struct Headers {
    bool wide = false;
    std::uint64_t directories_at = 0; // NumberOfRvaAndSizes, the data directories after it
    Sections sections;
};

std::variant<Headers, const char*> headers_of(const Reader& pe) {
    const auto header = pe.unsigned32_at(0x3C, 4);  // e_lfanew
    const auto signature = header ? pe.unsigned32_at(*header, 4) : std::nullopt;
    if (!signature || *signature != 0x00004550) return "a PE file without its PE header";
    const std::uint64_t coff = *header + 4;
    const auto machine = pe.unsigned32_at(coff, 2);
    const auto section_count = pe.unsigned32_at(coff + 2, 2);
    const auto optional_size = pe.unsigned32_at(coff + 16, 2);
    const std::uint64_t optional = coff + 20;
    const auto magic = pe.unsigned32_at(optional, 2);
    if (!machine || !section_count || !optional_size || !magic || (*magic != kPe32 && *magic != kPe32Plus))
        return "a PE file with a malformed header";
    const bool wide = *magic == kPe32Plus;
    Sections sections(pe, optional + *optional_size, *section_count);
    if (!sections.complete()) return "a PE file whose section table lies outside it";
    return Headers{wide, optional + (wide ? 108 : 92), std::move(sections)};
}

// The RVA of data directory `index` (0 exports, 2 resources), 0 when absent.
std::uint32_t directory_rva(const Reader& pe, const Headers& headers, std::uint32_t index) {
    const auto count = pe.unsigned32_at(headers.directories_at, 4);
    if (!count || *count <= index) return 0;
    return pe.unsigned32_at(headers.directories_at + 4 + 8 * index, 4).value_or(0);
}

// The resource directory tree: type, then name, then language. An entry
// whose offset has the high bit set leads to a subdirectory; the offsets
// count from the start of the resources. Takes the first entry of the type
// asked for, then the first at each level below it.
std::optional<std::uint64_t> first_resource(const Reader& pe, const Sections& sections, std::uint32_t resources_rva,
                                            std::uint32_t type, std::uint32_t* bytes) {
    constexpr std::uint32_t kSubdirectory = 0x80000000u;
    const auto root = sections.offset_of(resources_rva, 16);
    if (!root) return std::nullopt;
    std::uint64_t directory = *root;
    for (int level = 0; level < 2; ++level) {
        const auto named = pe.unsigned32_at(directory + 12, 2);
        const auto numbered = pe.unsigned32_at(directory + 14, 2);
        if (!named || !numbered) return std::nullopt;
        std::optional<std::uint32_t> next;
        for (std::uint32_t i = 0; i < *named + *numbered && !next; ++i) {
            const auto id = pe.unsigned32_at(directory + 16 + 8 * i, 4);
            const auto offset = pe.unsigned32_at(directory + 20 + 8 * i, 4);
            if (!id || !offset) return std::nullopt;
            if (level > 0 || (i >= *named && *id == type)) next = *offset;
        }
        if (!next || (*next & kSubdirectory) == 0) return std::nullopt;
        directory = *root + (*next & ~kSubdirectory);
    }
    // The language level's first entry leads to the data entry itself.
    const auto named = pe.unsigned32_at(directory + 12, 2);
    const auto numbered = pe.unsigned32_at(directory + 14, 2);
    const auto entry = pe.unsigned32_at(directory + 20, 4);
    if (!named || !numbered || *named + *numbered == 0 || !entry || (*entry & kSubdirectory) != 0) return std::nullopt;
    const auto data_rva = pe.unsigned32_at(*root + *entry, 4);
    const auto data_bytes = pe.unsigned32_at(*root + *entry + 4, 4);
    if (!data_rva || !data_bytes) return std::nullopt;
    *bytes = *data_bytes;
    return sections.offset_of(*data_rva, *data_bytes);
}

ExportedSymbols failure(std::string why) {
    ExportedSymbols none;
    none.why = std::move(why);
    return none;
}

}  // namespace

ExportedSymbols read_pe_symbols(std::span<const std::uint8_t> file) {
    const Reader pe(file);
    const std::variant<Headers, const char*> read = headers_of(pe);
    if (const char* const* why = std::get_if<const char*>(&read)) return failure(*why);
    const Headers& headers = std::get<Headers>(read);
    const bool wide = headers.wide;
    const Sections& sections = headers.sections;
    const std::uint32_t exports_rva = directory_rva(pe, headers, 0);
    if (exports_rva == 0) return failure("a PE file without an export table");

    // IMAGE_EXPORT_DIRECTORY: NumberOfNames at 24, AddressOfNames at 32.
    const auto directory = sections.offset_of(exports_rva, 40);
    const auto name_count = directory ? pe.unsigned32_at(*directory + 24, 4) : std::nullopt;
    const auto names_rva = directory ? pe.unsigned32_at(*directory + 32, 4) : std::nullopt;
    if (!name_count || !names_rva || *name_count > kMaxNames)
        return failure("a PE file whose export directory lies outside it");
    const auto names = *name_count == 0 ? std::optional<std::uint64_t>(0)
                                        : sections.offset_of(*names_rva, *name_count * 4);
    if (!names) return failure("a PE file whose export names lie outside it");

    ExportedSymbols exported;
    exported.read = true;
    exported.format = wide ? "PE32+ (64-bit)" : "PE32 (32-bit)";
    for (std::uint32_t i = 0; i < *name_count; ++i) {
        const auto name_rva = pe.unsigned32_at(*names + 4 * i, 4);
        const auto name_at = name_rva ? sections.offset_of(*name_rva, 1) : std::nullopt;
        const auto text = name_at ? pe.string_at(*name_at) : std::nullopt;
        if (!text) return failure("a PE file with an export name outside it");
        exported.names.push_back(*text);
    }
    return exported;
}

// VS_VERSIONINFO holds VS_FIXEDFILEINFO, 4-byte aligned, after its key:
// the signature 0xFEEF04BD, the structure version, then the file version as
// two words (major << 16 | minor, patch << 16 | build).
std::optional<std::string> read_pe_version(std::span<const std::uint8_t> file) {
    constexpr std::uint32_t kVersionResource = 16;  // RT_VERSION
    constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BDu;
    const Reader pe(file);
    const std::variant<Headers, const char*> read = headers_of(pe);
    const Headers* headers = std::get_if<Headers>(&read);
    const std::uint32_t resources = headers ? directory_rva(pe, *headers, 2) : 0;
    std::uint32_t bytes = 0;
    const auto info = resources != 0 ? first_resource(pe, headers->sections, resources, kVersionResource, &bytes)
                                     : std::nullopt;
    if (!info) return std::nullopt;
    for (std::uint64_t at = *info; at + 16 <= *info + bytes; at += 4) {
        if (pe.unsigned32_at(at, 4) != kFixedInfoSignature) continue;
        const auto high = pe.unsigned32_at(at + 8, 4);
        const auto low = pe.unsigned32_at(at + 12, 4);
        if (!high || !low) return std::nullopt;
        char version[48];
        const unsigned build = *low & 0xFFFF;
        std::snprintf(version, sizeof version, build != 0 ? "%u.%u.%u.%u" : "%u.%u.%u", *high >> 16,
                      *high & 0xFFFF, *low >> 16, build);
        return std::string(version);
    }
    return std::nullopt;
}

}  // namespace kxcli::conform
