// The three output formats: an aligned table for people, JSON Lines and CSV
// for programs. A writer takes one row at a time: a batch row, whose cells it
// takes from its columns, or a row of cells in the order of its columns.
#ifndef KXCPU_CLI_ROW_WRITER_HPP
#define KXCPU_CLI_ROW_WRITER_HPP

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "columns.hpp"
#include "options.hpp"
#include "output_buffer.hpp"

namespace kxcli {

class RowWriter {
public:
    virtual ~RowWriter() = default;
    // cells[i] is the value of column i.
    virtual void write(std::span<const Cell> cells) = 0;
    // The row's values in the writer's columns.
    virtual void write(const Row& row) = 0;
    // After the last row (the table prints what it still holds).
    virtual void finish() = 0;
};

// How the table fits a terminal: its width in columns (0: no limit, as in a
// pipe), and whether failures are marked in colour.
struct TableLayout {
    std::size_t width = 0;
    bool colour = false;
};

std::unique_ptr<RowWriter> make_table_writer(std::span<const ColumnSpec> columns, OutputBuffer& out,
                                             TableLayout layout = {});
std::unique_ptr<RowWriter> make_json_writer(std::span<const ColumnSpec> columns, OutputBuffer& out);
std::unique_ptr<RowWriter> make_csv_writer(std::span<const ColumnSpec> columns, OutputBuffer& out);
std::unique_ptr<RowWriter> make_row_writer(OutputFormat format, std::span<const ColumnSpec> columns,
                                           OutputBuffer& out, TableLayout layout = {});

// Numbers and records as text: decimal; 0x and upper-case hex digits; a
// record's bytes in memory order in hex, grouped by field
// ("20 00 64000000 00000000", and "... 0000 0000 00 00" for an EDevCode).
// Each writes at most kMaxNumberBytes and returns the end of what it wrote.
inline constexpr std::size_t kMaxNumberBytes = 40;

namespace detail {
inline constexpr auto kHexPairs = [] {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (int byte = 0; byte < 256; ++byte) {
        pairs[2 * byte] = kHex[byte >> 4];
        pairs[2 * byte + 1] = kHex[byte & 0xF];
    }
    return pairs;
}();
inline constexpr auto kDecimalPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();
inline char* write_hex_byte(char* out, unsigned char byte) noexcept {
    std::memcpy(out, &kHexPairs[2 * byte], 2);
    return out + 2;
}
char* write_long_decimal(char* out, std::uint64_t value) noexcept;
char* write_record_fields(char* out, const unsigned char* bytes, std::size_t size) noexcept;
}  // namespace detail

inline char* write_decimal(char* out, std::uint64_t value) noexcept {
    if (value < 10) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    if (value < 100) {
        std::memcpy(out, &detail::kDecimalPairs[2 * value], 2);
        return out + 2;
    }
    return detail::write_long_decimal(out, value);
}

inline char* write_signed(char* out, std::int64_t value) noexcept {
    if (value >= 0) return write_decimal(out, static_cast<std::uint64_t>(value));
    *out = '-';
    return write_decimal(out + 1, 0 - static_cast<std::uint64_t>(value));
}

inline char* write_hex(char* out, std::uint64_t value, int digits) noexcept {
    *out++ = '0';
    *out++ = 'x';
    // Two digits at a time, from the last one back.
    int i = digits;
    for (; i >= 2; i -= 2, value >>= 8) std::memcpy(out + i - 2, &detail::kHexPairs[2 * (value & 0xFF)], 2);
    if (i == 1) out[0] = detail::kHexPairs[2 * (value & 0xF) + 1];
    return out + digits;
}

inline char* write_record(char* out, const unsigned char* bytes, std::size_t size) noexcept {
    if (size != sizeof(DevCode) && size != sizeof(EDevCode)) return detail::write_record_fields(out, bytes, size);
    using detail::write_hex_byte;
    out = write_hex_byte(out, bytes[0]);
    *out++ = ' ';
    out = write_hex_byte(out, bytes[1]);
    *out++ = ' ';
    for (int i = 2; i < 6; ++i) out = write_hex_byte(out, bytes[i]);
    *out++ = ' ';
    for (int i = 6; i < 10; ++i) out = write_hex_byte(out, bytes[i]);
    if (size == sizeof(DevCode)) return out;
    for (const int at : {10, 12}) {
        *out++ = ' ';
        out = write_hex_byte(write_hex_byte(out, bytes[at]), bytes[at + 1]);
    }
    for (const int at : {14, 15}) {
        *out++ = ' ';
        out = write_hex_byte(out, bytes[at]);
    }
    return out;
}

// The bytes the functions above write.
inline std::size_t decimal_size(std::uint64_t value) noexcept {
    static constexpr std::uint64_t kPowers[20] = {1,
                                                  10,
                                                  100,
                                                  1000,
                                                  10000,
                                                  100000,
                                                  1000000,
                                                  10000000,
                                                  100000000,
                                                  1000000000,
                                                  10000000000ull,
                                                  100000000000ull,
                                                  1000000000000ull,
                                                  10000000000000ull,
                                                  100000000000000ull,
                                                  1000000000000000ull,
                                                  10000000000000000ull,
                                                  100000000000000000ull,
                                                  1000000000000000000ull,
                                                  10000000000000000000ull};
    // About log10 from the bit length (1233 / 4096 is near log10 2), then one
    // comparison (0 counts as 1: x | 1 has the digits of x for any x).
    value |= 1;
    const int bits = 64 - std::countl_zero(value);
    const auto guess = static_cast<std::size_t>((bits * 1233) >> 12);
    return guess + 1 - (value < kPowers[guess] ? 1 : 0);
}
inline std::size_t signed_size(std::int64_t value) noexcept {
    return value >= 0 ? decimal_size(static_cast<std::uint64_t>(value))
                      : decimal_size(0 - static_cast<std::uint64_t>(value)) + 1;
}
std::size_t record_text_size(std::size_t bytes) noexcept;

// The decimal text of a number that mostly counts up by one from row to row,
// as the line does: counted up in place rather than written again.
class CountingNumber {
public:
    [[gnu::always_inline]] std::string_view text_of(std::uint64_t value) noexcept {
        if (size_ == 0 || value != value_ + 1) {
            char* const end = digits_ + kDigits;
            size_ = static_cast<std::size_t>(write_decimal(end - decimal_size(value), value) - (end - decimal_size(value)));
        } else {
            char* digit = digits_ + kDigits - 1;
            while (*digit == '9') *digit-- = '0';
            if (digit < digits_ + kDigits - size_) {
                *digit = '1';
                ++size_;
            } else {
                ++*digit;
            }
        }
        value_ = value;
        return {digits_ + kDigits - size_, size_};
    }

private:
    static constexpr std::size_t kDigits = 24;
    char digits_[kDigits] = {};
    std::size_t size_ = 0;
    std::uint64_t value_ = 0;
};

// A number or record cell as text; nothing for text or null.
char* write_number(char* out, const Cell& cell) noexcept;
void append_number(std::string& out, const Cell& cell);
std::size_t number_size(const Cell& cell) noexcept;

// Formatted text kept with kCopySlack bytes after it, so that a short one is
// copied as one fixed-size move (no call). The destination needs kCopySlack
// bytes of room: what lands past the text is overwritten by what follows, or
// not committed.
inline constexpr std::size_t kCopySlack = 32;
struct PaddedText {
    std::string bytes; // the text, then kCopySlack blanks
    std::size_t size = 0;

    static PaddedText of(std::string text) {
        PaddedText padded{std::move(text)};
        padded.size = padded.bytes.size();
        padded.bytes.append(kCopySlack, ' ');
        return padded;
    }
    std::string_view view() const { return {bytes.data(), size}; }
};

// Copies a short text without a call: overlapping moves of 8, 4 or 1 bytes.
inline char* copy_text(char* at, std::string_view text) noexcept {
    const char* from = text.data();
    const std::size_t n = text.size();
    if (n >= 8 && n <= 16) {
        std::memcpy(at, from, 8);
        std::memcpy(at + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(at, from, 4);
        std::memcpy(at + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) at[i] = from[i];
    } else {
        std::memcpy(at, from, n);
    }
    return at + n;
}

// Room a writer reserves for a row beyond what its values other than text
// take, so that a short text needs no more.
inline constexpr std::size_t kTextRoom = 1024;

// Where a writer writes a row in the output, with room reserved for it: each
// value but a text takes at most its share of row_room bytes, and a text
// makes room for itself (what is written so far is committed first).
struct RowSpace {
    OutputBuffer& out;
    std::size_t row_room;
    char* at;
    char* end;

    static RowSpace begin(OutputBuffer& out, std::size_t row_room) {
        char* at = out.reserve(row_room + kTextRoom);
        return {out, row_room, at, at + row_room + kTextRoom};
    }
    // Room for bytes more, and a whole row's room after them.
    [[gnu::always_inline]] void make_room(std::size_t bytes) {
        if (static_cast<std::size_t>(end - at) >= bytes + row_room) return;
        out.commit(at);
        at = out.reserve(bytes + row_room);
        end = at + bytes + row_room;
    }
    void end_row() { out.commit(at); }
};

inline char* copy_padded(char* at, const char* padded, std::size_t size) noexcept {
    if (size <= kCopySlack)
        std::memcpy(at, padded, kCopySlack);
    else
        std::memcpy(at, padded, size);
    return at + size;
}
inline char* copy_padded(char* at, const PaddedText& text) noexcept {
    return copy_padded(at, text.bytes.data(), text.size);
}

// The formatted forms of fixed texts (Cell::fixed): every row shows the same
// few names and meanings, so a writer formats each once and copies it after.
// Found by the text's address in a table with room for every fixed text
// there is (a few hundred at most: device names, result names and meanings,
// reasons), probed from the slot its address hashes to.
template <class Formatted>
class FixedTextCache {
public:
    template <class Format>
    [[gnu::always_inline]] const Formatted& get(std::string_view text, Format&& format) {
        const auto address = reinterpret_cast<std::uintptr_t>(text.data());
        std::size_t slot = static_cast<std::size_t>((address * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
        for (std::size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) % kSlots) {
            Entry& entry = entries_[slot];
            if (entry.data == text.data() && entry.size == text.size()) return entry.value;
            if (entry.data != nullptr) continue;
            entry.value = format(text);
            entry.data = text.data();
            entry.size = text.size();
            return entry.value;
        }
        overflow_ = format(text); // more fixed texts than slots: formatted every time
        return overflow_;
    }

private:
    static constexpr unsigned kSlotBits = 9;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    struct Entry {
        const char* data = nullptr;
        std::size_t size = 0;
        Formatted value{};
    };
    std::array<Entry, kSlots> entries_;
    Formatted overflow_{};
};

}  // namespace kxcli

#endif  // KXCPU_CLI_ROW_WRITER_HPP
