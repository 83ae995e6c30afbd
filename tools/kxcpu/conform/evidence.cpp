#include "conform/evidence.hpp"

#include <cstdio>
#include <cstring>

namespace kxcli::conform {
namespace {

// The longest result is six characters plus the terminator, 7 of the 8 bytes, because a char16_t
// cannot exceed FFFF.
void append_hex_unit(std::string& out, char16_t unit) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(unit));
    out += text;
}

// Shifts bind tighter than |, so 0xC0 | code >> 6 needs no parentheses. U+00E9 takes the second
// branch: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9. shown_text escapes lone surrogates before this
// point, so the three-byte branch is not given any.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool is_high(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Bytes in memory order, a blank between the groups given by widths.
template <class Record, std::size_t N>
std::string hex_groups(const Record& record, const int (&widths)[N]) {
    // The widths must add up to no more than sizeof(Record), as bytes[at] is read without a check.
    // Copying the record out first avoids reading its fields through their own types.
    unsigned char bytes[sizeof(Record)];
    std::memcpy(bytes, &record, sizeof bytes);
    std::string out;
    std::size_t at = 0;
    for (const int width : widths) {
        if (!out.empty()) out += ' ';
        for (int i = 0; i < width; ++i, ++at) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", bytes[at]);
            out += digits;
        }
    }
    return out;
}

}  // namespace

std::string shown_text(std::u16string_view text, std::size_t max_units) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == max_units) {
            out += "\xE2\x80\xA6 (" + std::to_string(text.size()) + " units)";
            break;
        }
        const char16_t unit = text[i];
        if (unit == u'\t') {
            out += "\\t";
        } else if (unit == u'\n') {
            out += "\\n";
        } else if (unit == u'\r') {
            out += "\\r";
        } else if (unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0)) {
            append_hex_unit(out, unit);
        } else if (is_high(unit) && i + 1 < text.size() && is_low(text[i + 1])) {
            // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i then steps over the low half, which would otherwise be
            // escaped again as a lone one.
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (is_high(unit) || is_low(unit)) {
            append_hex_unit(out, unit);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::string shown_record(const DevCode& record) {
    // 1 + 1 + 4 + 4 prints 10 bytes; the EDevCode table starts with the same four groups and goes
    // on to 16.
    static constexpr int kWidths[] = {1, 1, 4, 4};
    return hex_groups(record, kWidths);
}

std::string shown_record(const EDevCode& record) {
    static constexpr int kWidths[] = {1, 1, 4, 4, 2, 2, 1, 1};
    return hex_groups(record, kWidths);
}

std::string shown_code(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

std::string shown_hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string shown_bytes(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

}  // namespace kxcli::conform
