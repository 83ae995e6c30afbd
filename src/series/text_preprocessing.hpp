// Preparation of device text before it reaches the code generator library:
// the number prefix ("digits TAB device") and the rewrite of an extended file
// register address (ER<block>\R<number>) as a file register address
// (ZR<block*32768+number>). Both work on views and fixed storage, so the
// conversions that use them allocate nothing.
#ifndef KX_SERIES_TEXT_PREPROCESSING_HPP
#define KX_SERIES_TEXT_PREPROCESSING_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kxcodegen.h"
#include "kxplatform.h"

namespace kx::series {

// A number prefix or point count that is absent.
inline constexpr std::int32_t kNone = -1;

// The designation a host string holds, read whole (plugin::host_text);
// nullopt when a NUL stands in it. The operations that read one refuse that
// with 0x1802001 before anything reaches the code generator library, which
// reads its text buffer only up to the first NUL.
std::optional<std::u16string_view> designation_of(kx_wstr s) noexcept;

struct PointCountSplitResult {
    std::int32_t prefix;       // kNone when the text holds no TAB
    std::u16string_view rest;  // the text after the first TAB, or the whole text
};

// Splits off the number prefix: the value read from the start of the text
// when the text holds a TAB. White space (space, TAB, LF, VT, FF, CR) is
// skipped, then an optional sign and decimal digits are read; no digits give
// 0, and a value beyond 32 bits is clamped to 2147483647 or -2147483648.
PointCountSplitResult split_point_count(std::u16string_view text) noexcept;

struct FileRegisterLimits {
    std::int32_t block_limit;  // block numbers must be below it
    std::int32_t point_limit;  // addresses must be below it
};

// What examining a text for an extended file register address found.
struct ExtendedFileRegister {
    std::uint32_t result;        // 0, or the code for the caller
    bool rewritten;              // result 0 and the text is an ER address
    std::uint32_t address;       // block * 32768 + number, when rewritten
    std::u16string_view suffix;  // what follows the number ("SZ..", "." or "Z.."), a view into the text
};

// The checks of an extended file register address, in order; *count is
// written only when the result is 0x1802005 (cut to the points that fit). A
// null count counts as none given (never cut).
ExtendedFileRegister examine_extended_file_register(std::u16string_view text,
                                                    FileRegisterLimits limits,
                                                    std::int32_t* count) noexcept;

// Writes "ZR", the address in decimal and the suffix into out (no NUL); the
// number of units written, or 0 when out is too small (nothing written then).
std::size_t format_file_register(const ExtendedFileRegister& rewrite,
                                 std::span<char16_t> out) noexcept;

// The text buffer that ChangeTextToDevcode and ChangeTextToEdevcode read.
using GeneratorText = std::array<char16_t, KX_GEN_TEXT_UNITS>;

// Steps shared by every conversion that hands a device text (number prefix
// already split off) to the code generator library: the extended file
// register rewrite, the length check, and the copy into out, zero-filled and
// NUL-terminated. 0; the rewrite's code (with *count cut on 0x1802005); or
// 0x1802001 when the text to hand over has 100 units or more. out holds
// zeros on failure.
std::uint32_t prepare_generator_text(std::u16string_view text, FileRegisterLimits limits,
                                     std::int32_t* count, GeneratorText& out) noexcept;

}  // namespace kx::series

#endif  // KX_SERIES_TEXT_PREPROCESSING_HPP
