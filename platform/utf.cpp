/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Each whole-text conversion
 * loops a decoder of one encoding into the encoder of the other through a small stack buffer. The
 * decoders consume at least one unit per call, so the loops end, and yield only valid code points
 * or U+FFFD; the encoders rely on that and check nothing.
 */
#include "utf.hpp"

namespace kx::platform::utf {

char32_t next_from_utf8(std::string_view text, std::size_t& i) noexcept {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;

    // The accepted range of the first continuation byte excludes overlong
    // forms, surrogates and values above U+10FFFF.
    std::size_t continuations = 0;
    char32_t c = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        c = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        c = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // A stray continuation byte, C0, C1 or F5 to FF is consumed alone.
        return kReplacement;
    }

    for (; continuations > 0; --continuations) {
        if (i >= text.size()) return kReplacement;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < low || byte > high) return kReplacement;  // not consumed: it starts the next one
        ++i;
        // E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (byte & 0x3Fu);
        // Only the first continuation byte has a narrowed range.
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

char32_t next_from_utf16(std::u16string_view units, std::size_t& i) noexcept {
    const char16_t unit = units[i++];
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    // When no low surrogate follows, i already stands on the next unit, which is decoded on its
    // own.
    if (unit <= 0xDBFF && i < units.size() && units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
        const char16_t trail = units[i++];
        return 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{trail} - 0xDC00);
    }
    return kReplacement;
}

std::size_t encode_utf8(char32_t c, char* out) noexcept {
    const auto byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
    if (c < 0x80) {
        out[0] = byte(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = byte(0xC0 | (c >> 6));
        out[1] = byte(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = byte(0xE0 | (c >> 12));
        out[1] = byte(0x80 | ((c >> 6) & 0x3F));
        out[2] = byte(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (c >> 18));
    out[1] = byte(0x80 | ((c >> 12) & 0x3F));
    out[2] = byte(0x80 | ((c >> 6) & 0x3F));
    out[3] = byte(0x80 | (c & 0x3F));
    return 4;
}

std::size_t encode_utf16(char32_t c, char16_t* out) noexcept {
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

std::u16string to_utf16(std::string_view text) {
    std::u16string units;
    // No sequence yields more units than it has bytes (four bytes give two units), so the appends
    // never reallocate.
    units.reserve(text.size());
    char16_t encoded[2];
    for (std::size_t i = 0; i < text.size();) {
        units.append(encoded, encode_utf16(next_from_utf8(text, i), encoded));
    }
    return units;
}

std::string to_utf8(std::u16string_view units) {
    std::string text;
    // Exact for ASCII only: one unit can need three bytes, and the string then grows.
    text.reserve(units.size());
    char encoded[4];
    for (std::size_t i = 0; i < units.size();) {
        text.append(encoded, encode_utf8(next_from_utf16(units, i), encoded));
    }
    return text;
}

}  // namespace kx::platform::utf
