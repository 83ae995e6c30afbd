// Device designation text to extended device record.
#ifndef KX_CODEGEN_DESIGNATION_PARSER_HPP
#define KX_CODEGEN_DESIGNATION_PARSER_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kxdevcode.h"

namespace kx::codegen {

// Units of the text buffer the plug-in hands over, NUL included.
inline constexpr std::size_t kTextBufferUnits = 100;

// The text held in a buffer of kTextBufferUnits units: 0, or
// KX_CG_TEXT_UNTERMINATED when no NUL stands within the buffer (nothing past
// it is read).
std::uint32_t text_in_buffer(const char16_t* buffer, std::u16string_view& text);

// Parses the designation held in a buffer of kTextBufferUnits units (without
// regard to case), in one pass over a well-formed text; nothing past the
// buffer is read. On success the whole record is filled; on failure it is
// all zero. Returns 0 or a KX_CG_* code: a missing NUL comes first, then a
// unit outside the grammar, then what the parse found.
std::uint32_t parse_buffer(const char16_t* buffer, EDevCode& record);

// The same for a text of its own (a NUL in it is a unit outside the grammar).
std::uint32_t parse_designation(std::u16string_view text, EDevCode& record);

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DESIGNATION_PARSER_HPP
