// UTF-8 and UTF-16 code point stepping, shared by the string type, the
// registry parser and the loader. Ill-formed input is never rejected: each
// maximal ill-formed subpart becomes one U+FFFD.
#ifndef KXPLATFORM_UTF_HPP
#define KXPLATFORM_UTF_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace kx::platform::utf {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Decodes the code point at text[i] and moves i past it; i < text.size().
char32_t next_from_utf8(std::string_view text, std::size_t& i) noexcept;
// Same for UTF-16; a lone surrogate gives U+FFFD.
char32_t next_from_utf16(std::u16string_view units, std::size_t& i) noexcept;

// Writes the encoding of a valid code point and answers its length (1 to 4).
std::size_t encode_utf8(char32_t c, char* out) noexcept;
// 1 or 2 units.
std::size_t encode_utf16(char32_t c, char16_t* out) noexcept;

// Whole-text conversions; they throw only std::bad_alloc.
std::u16string to_utf16(std::string_view text);
std::string to_utf8(std::u16string_view units);

}  // namespace kx::platform::utf

#endif  // KXPLATFORM_UTF_HPP
