// String values as .reg text writes them.
#ifndef KX_TESTS_SUPPORT_REG_STRING_HPP
#define KX_TESTS_SUPPORT_REG_STRING_HPP

#include <string>
#include <string_view>

namespace kx::test {

// In quotes, with backslashes and quotes escaped.
inline std::string reg_string(std::string_view value) {
    std::string text = "\"";
    for (const char c : value) {
        if (c == '\\' || c == '"') text += '\\';
        text += c;
    }
    return text + '"';
}

// An expandable string value (REG_EXPAND_SZ) as .reg text writes it:
// hex(2): and the UTF-16LE bytes with the NUL. ASCII text only.
inline std::string reg_expand_string(std::string_view value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "hex(2):";
    const auto byte = [&](unsigned char b) { ((text += kDigits[b >> 4]) += kDigits[b & 15]) += ','; };
    for (const char c : value) {
        byte(static_cast<unsigned char>(c));
        byte(0);
    }
    byte(0);
    byte(0);
    text.pop_back();
    return text;
}

// The text of a .reg file's bytes: a file that starts with the UTF-16LE byte
// order mark (as regedit and kxcpu write one on Windows) in UTF-8, any other
// as it is.
inline std::string reg_file_text(std::string_view bytes) {
    if (!bytes.starts_with("\xFF\xFE")) return std::string(bytes);
    std::string text;
    const auto append = [&](char32_t c) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | c >> 12);
            text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | c >> 18);
            text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    char32_t high = 0;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (high != 0 && unit >= 0xDC00 && unit < 0xE000) {
            append(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        if (high != 0) append(0xFFFD);
        high = unit >= 0xD800 && unit < 0xDC00 ? unit : 0;
        if (high == 0) append(unit >= 0xDC00 && unit < 0xE000 ? 0xFFFD : unit);
    }
    if (high != 0) append(0xFFFD);
    return text;
}

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_REG_STRING_HPP
