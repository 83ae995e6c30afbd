// Between the host string type (UTF-16) and UTF-8.
#ifndef KXCPU_CLI_WIDE_TEXT_HPP
#define KXCPU_CLI_WIDE_TEXT_HPP

#include <string>
#include <string_view>

#include "kxplatform.h"

namespace kxcli {

// Replaces out by the UTF-8 form of s (a lone surrogate becomes U+FFFD);
// reuses out's capacity.
void assign_utf8(std::string& out, kx_wstr s);

// Throws std::bad_alloc, also when the platform has no memory for the string.
std::string utf16_to_utf8(std::u16string_view units);
// Ill-formed UTF-8 becomes U+FFFD. Throws std::bad_alloc.
std::u16string utf8_to_utf16(const std::string& text);

}  // namespace kxcli

#endif  // KXCPU_CLI_WIDE_TEXT_HPP
