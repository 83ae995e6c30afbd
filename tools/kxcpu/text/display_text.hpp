// UTF-8 checks and the forms in which input text is shown again, by the
// platform's UTF-8 stepping; and the one place that tells how many terminal
// columns a text takes.
#ifndef KXCPU_CLI_DISPLAY_TEXT_HPP
#define KXCPU_CLI_DISPLAY_TEXT_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace kxcli {

// Well-formed: no overlong form, surrogate or value beyond U+10FFFF.
bool is_valid_utf8(std::string_view text) noexcept;

enum class Controls {
    Keep,   // for the machine formats, whose writers quote or escape them
    Escape, // for people: \t, \r, \n, \xNN, so that a table stays aligned
};

// Appends text with each maximal ill-formed part replaced by U+FFFD.
void append_sanitized(std::string& out, std::string_view text, Controls controls);

// The columns a character takes on a terminal: 2 for East Asian wide and
// full-width characters, 0 for combining marks and other zero-width
// characters, else 1. Our own table, not the C library's wcwidth, so that
// every system aligns a table alike.
int character_width(char32_t c) noexcept;

// The columns well-formed UTF-8 without controls takes: the width of a table
// cell.
std::size_t display_width(std::string_view utf8) noexcept;

// The bytes of the longest start of utf8 that takes at most width columns.
std::size_t bytes_within_width(std::string_view utf8, std::size_t width) noexcept;

}  // namespace kxcli

#endif  // KXCPU_CLI_DISPLAY_TEXT_HPP
