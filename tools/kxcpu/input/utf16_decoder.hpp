// UTF-16 input, in either byte order, turned into UTF-8 piece by piece as it
// is read: a unit or a surrogate pair cut between two reads is finished with
// the next.
#ifndef KXCPU_CLI_UTF16_DECODER_HPP
#define KXCPU_CLI_UTF16_DECODER_HPP

#include <cstddef>
#include <string_view>

namespace kxcli {

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

// The encoding a byte order mark at the start of a file names, and the mark's
// length; UTF-8 and 0 without one. needed: more bytes are needed to tell
// (start is a proper prefix of a mark).
struct ByteOrderMark {
    TextEncoding encoding = TextEncoding::Utf8;
    std::size_t length = 0;
    bool needed = false;
};
ByteOrderMark byte_order_mark(std::string_view start) noexcept;

class Utf16Decoder {
public:
    explicit Utf16Decoder(bool big_endian) noexcept : big_endian_(big_endian) {}

    // The most bytes decode (or finish) writes for size input bytes.
    static constexpr std::size_t max_output(std::size_t size) noexcept { return (size / 2 + 2) * 3; }

    // Writes the UTF-8 of bytes to out and answers its length. An unpaired
    // surrogate is written in its three-byte form, and an odd last byte as
    // 0xFF: no UTF-8 check accepts either, so such a line is refused, not
    // changed.
    std::size_t decode(std::string_view bytes, char* out) noexcept;
    // At the end of the input: writes what is left over.
    std::size_t finish(char* out) noexcept;

private:
    std::size_t unit(char16_t value, char* out) noexcept;

    bool big_endian_;
    bool odd_ = false; // a first byte of a unit is kept in odd_byte_
    unsigned char odd_byte_ = 0;
    char16_t lead_ = 0; // a lead surrogate waiting for its trail, or 0
};

}  // namespace kxcli

#endif  // KXCPU_CLI_UTF16_DECODER_HPP
