#include "input/utf16_decoder.hpp"

#include <utility>

#include "utf.hpp"

namespace kxcli {
namespace {

constexpr bool is_lead(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_trail(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A surrogate on its own, as the three bytes UTF-8 forbids.
std::size_t write_unpaired(char16_t unit, char* out) noexcept {
    out[0] = static_cast<char>(0xE0 | (unit >> 12));
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    return 3;
}

}  // namespace

ByteOrderMark byte_order_mark(std::string_view start) noexcept {
    const struct {
        std::string_view mark;
        TextEncoding encoding;
    } marks[] = {{"\xEF\xBB\xBF", TextEncoding::Utf8},
                 {"\xFF\xFE", TextEncoding::Utf16LittleEndian},
                 {"\xFE\xFF", TextEncoding::Utf16BigEndian}};
    for (const auto& [mark, encoding] : marks) {
        if (start.starts_with(mark)) return {encoding, mark.size(), false};
        if (mark.starts_with(start)) return {TextEncoding::Utf8, 0, true};
    }
    return {};
}

std::size_t Utf16Decoder::unit(char16_t value, char* out) noexcept {
    std::size_t written = 0;
    if (lead_ != 0) {
        if (is_trail(value)) {
            const char32_t c = 0x10000 + ((char32_t{lead_} - 0xD800) << 10) + (char32_t{value} - 0xDC00);
            lead_ = 0;
            return kx::platform::utf::encode_utf8(c, out);
        }
        written = write_unpaired(lead_, out);
        lead_ = 0;
    }
    if (is_lead(value)) {
        lead_ = value;
        return written;
    }
    if (is_trail(value)) return written + write_unpaired(value, out + written);
    return written + kx::platform::utf::encode_utf8(value, out + written);
}

std::size_t Utf16Decoder::decode(std::string_view bytes, char* out) noexcept {
    std::size_t written = 0;
    std::size_t i = 0;
    const auto pair = [this](unsigned char first, unsigned char second) {
        return static_cast<char16_t>(big_endian_ ? (first << 8) | second : (second << 8) | first);
    };
    if (odd_ && !bytes.empty()) {
        written += unit(pair(odd_byte_, static_cast<unsigned char>(bytes[0])), out);
        odd_ = false;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        written += unit(pair(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1])),
                        out + written);
    if (i < bytes.size()) {
        odd_ = true;
        odd_byte_ = static_cast<unsigned char>(bytes[i]);
    }
    return written;
}

std::size_t Utf16Decoder::finish(char* out) noexcept {
    std::size_t written = 0;
    if (lead_ != 0) written = write_unpaired(std::exchange(lead_, char16_t{0}), out);
    if (odd_) {
        out[written++] = static_cast<char>(0xFF);
        odd_ = false;
    }
    return written;
}

}  // namespace kxcli
