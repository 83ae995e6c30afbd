// Cutting UTF-8 into pieces between characters: what a console, which takes
// UTF-16, is given at each write (system_win32.cpp).
#ifndef KXCPU_CLI_UTF8_PIECES_HPP
#define KXCPU_CLI_UTF8_PIECES_HPP

#include <cstddef>
#include <string_view>

namespace kxcli {

// How many bytes at the end of text begin a UTF-8 sequence that is not
// complete yet (0 to 3); bytes that start no sequence count as complete.
inline std::size_t incomplete_utf8_tail(std::string_view text) noexcept {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

}  // namespace kxcli

#endif  // KXCPU_CLI_UTF8_PIECES_HPP
