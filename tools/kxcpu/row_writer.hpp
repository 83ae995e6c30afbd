// The three output formats: an aligned table for people, JSON Lines and CSV
// for programs. A writer takes one row at a time: a batch row, whose cells it
// takes from its columns, or a row of cells in the order of its columns.
#ifndef KXCPU_CLI_ROW_WRITER_HPP
#define KXCPU_CLI_ROW_WRITER_HPP

#include <array>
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

// A number or record cell as text: decimal, 0x and upper-case hex digits, or
// the record's bytes in memory order in hex, grouped by field
// ("20 00 64000000 00000000"); at most kMaxNumberBytes. Returns the end of
// what was written.
inline constexpr std::size_t kMaxNumberBytes = 40;
char* write_number(char* out, const Cell& cell) noexcept;
void append_number(std::string& out, const Cell& cell);
// The number of bytes write_number writes.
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
// A small table indexed by the text's address; a text that finds its slot
// taken by another is formatted again.
template <class Formatted>
class FixedTextCache {
public:
    template <class Format>
    const Formatted& get(std::string_view text, Format&& format) {
        const auto address = reinterpret_cast<std::uintptr_t>(text.data());
        Entry& entry = entries_[(address * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits)];
        if (entry.data != text.data() || entry.size != text.size()) {
            entry.value = format(text);
            entry.data = text.data();
            entry.size = text.size();
        }
        return entry.value;
    }

private:
    static constexpr unsigned kSlotBits = 8;
    struct Entry {
        const char* data = nullptr;
        std::size_t size = 0;
        Formatted value{};
    };
    std::array<Entry, std::size_t{1} << kSlotBits> entries_;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_ROW_WRITER_HPP
