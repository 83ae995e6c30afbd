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

// Parses one designation (without regard to case). On success the whole record
// is filled; on failure it is all zero. Returns 0 or a KX_CG_* code.
std::uint32_t parse_designation(std::u16string_view text, EDevCode& record);

// The same for the designation held in a buffer of kTextBufferUnits units:
// text_in_buffer, then parse_designation, in one pass over a well-formed text.
std::uint32_t parse_buffer(const char16_t* buffer, EDevCode& record);

}  // namespace kx::codegen

#endif  // KX_CODEGEN_DESIGNATION_PARSER_HPP
