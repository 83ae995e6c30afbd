#include "display_text.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// True for 0x80 to 0xBF, the bytes whose top two bits are 10. It serves the third and fourth
// bytes; the second has a range of its own that depends on the first.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// The first byte fixes the length and the range of the second, which is where overlong forms,
// surrogates and values past the end of Unicode show. E2 82 AC gives 3; ED A0 80 gives 0, since A0
// is above the 9F allowed after ED.
std::size_t utf8_sequence_length(std::string_view text) noexcept {
    if (text.empty()) return 0;
    const auto c0 = static_cast<unsigned char>(text[0]);
    if (c0 < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        length = 2;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        length = 3;
        if (c0 == 0xE0) low = 0xA0;  // no overlong forms
        if (c0 == 0xED) high = 0x9F; // no surrogates
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        length = 4;
        // F0 8F BF BF would be U+FFFF, which fits in three bytes, so the second byte starts at
        // 0x90 here.
        if (c0 == 0xF0) low = 0x90;
        if (c0 == 0xF4) high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of text counts as ill-formed. This test also keeps the reads
    // of text[1] and beyond inside the view.
    if (text.size() < length) return 0;
    const auto c1 = static_cast<unsigned char>(text[1]);
    if (c1 < low || c1 > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(static_cast<unsigned char>(text[i]))) return 0;
    return length;
}

// Empty text is valid, and so is NUL. ASCII bytes are stepped over here without the call.
bool is_valid_utf8(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = utf8_sequence_length(text.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Adds to out without clearing it. An ill-formed sequence is replaced byte by byte, so reading
// picks up again at the next good character: E2 82 41 becomes two replacement characters and then
// A.
void append_sanitized(std::string& out, std::string_view text, Controls controls) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size();) {
        // Printable ASCII, nearly all there is, goes in runs.
        std::size_t run = i;
        while (run < text.size() && text[run] >= 0x20 && text[run] < 0x7F) ++run;
        // Bytes from 0x80 up end the run whether char is signed or not: as negative values they
        // fail the first test, as large ones the second. The run is empty when i already stands on
        // such a byte or a control.
        out.append(text.data() + i, run - i);
        if (run == text.size()) break;
        i = run;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // What arrives here is a control or DEL (0x7F), since the run above took the rest of
            // ASCII.
            if (controls == Controls::Keep) {
                out += static_cast<char>(c);
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\n') {
                out += "\\n";
            } else {
                // Always two digits: 0x1B becomes \x1b and DEL becomes \x7f.
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            }
            ++i;
        } else if (const std::size_t n = utf8_sequence_length(text.substr(i)); n != 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += kReplacement;
            ++i;
        }
    }
}

std::size_t display_width(std::string_view utf8) noexcept {
    std::size_t width = 0;
    for (const char c : utf8) width += !continuation(static_cast<unsigned char>(c));
    return width;
}

}  // namespace kxcli
