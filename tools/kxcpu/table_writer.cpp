// The table for people: columns aligned on the widest cell. Widths come from
// the first block of rows and only grow afterwards, so a long list streams
// out with bounded memory.
//
// A block's cells are kept one after the other, each followed by blanks up to
// kShortCell bytes. A short cell, nearly every one, then goes into its line as
// one fixed-size copy that brings its blanks along; the line was filled with
// blanks first, and the copy of the last cell ends in the room reserved past
// the line's end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "display_text.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

constexpr std::size_t kBlockRows = 1000;
constexpr std::size_t kGap = 2;
constexpr std::size_t kShortCell = 16;
constexpr char kBlanks[kShortCell + 1] = "                ";
static_assert(sizeof kBlanks == kShortCell + 1);

// Growing storage written through reserve and commit, as OutputBuffer is.
class Bytes {
public:
    char* reserve(std::size_t bytes) {
        if (capacity_ - size_ < bytes) grow(bytes);
        return data_.get() + size_;
    }
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

private:
    void grow(std::size_t bytes) {
        capacity_ = std::max(2 * capacity_, size_ + bytes);
        std::unique_ptr<char[]> bigger(new char[capacity_]);
        if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

bool is_printable_ascii(std::string_view text) {
    bool printable = true;
    for (const char c : text) printable &= c >= 0x20 && c < 0x7F;
    return printable;
}

// A fixed text as the table shows it: escaped, followed by kShortCell blanks.
struct ShownText {
    std::string padded;
    std::size_t size = 0;
    std::size_t width = 0;
};

ShownText shown_text(std::string_view text) {
    ShownText shown;
    append_sanitized(shown.padded, text, Controls::Escape);
    shown.size = shown.padded.size();
    shown.width = display_width(shown.padded);
    shown.padded.append(kBlanks, kShortCell);
    return shown;
}

// "-" for a null cell, with its blanks.
constexpr char kNullCell[kShortCell + 1] = "-               ";
static_assert(sizeof kNullCell == kShortCell + 1);

class TableWriter final : public RowWriter {
public:
    TableWriter(std::span<const ColumnSpec> columns, OutputBuffer& out) : out_(out) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].in_table) continue;
            std::string header;
            for (const char c : columns[i].key)
                header += c == '_' ? ' ' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            columns_.push_back({i, 0, columns[i].right_aligned});
            add_text(columns_.back(), header, header.size());
        }
        std::swap(headers_, pending_);
        header_cells_.swap(pending_cells_);
    }

    void write(std::span<const Cell> cells) override {
        for (Shown& column : columns_) {
            const Cell& cell = cells[column.index];
            switch (cell.kind) {
            case Cell::Kind::Null: add_padded(column, kNullCell, 1, 1); break;
            case Cell::Kind::Text:
                if (cell.fixed) {
                    const ShownText& shown = fixed_.get(cell.text, shown_text);
                    add_padded(column, shown.padded.data(), shown.size, shown.width);
                } else if (is_printable_ascii(cell.text)) {
                    add_text(column, cell.text, cell.text.size()); // shown as it is
                } else {
                    scratch_.clear();
                    append_sanitized(scratch_, cell.text, Controls::Escape);
                    add_text(column, scratch_, display_width(scratch_));
                }
                break;
            case Cell::Kind::Unsigned:
            case Cell::Kind::Signed:
            case Cell::Kind::Hex: add_number(column, cell); break;
            }
        }
        if (pending_cells_.size() >= kBlockRows * columns_.size()) print_pending();
    }

    void finish() override { print_pending(); }

private:
    struct CellText {
        std::uint32_t offset, size, width;
    };
    struct Shown {
        std::size_t index; // among the writer's columns
        std::size_t width; // the widest cell so far, header included
        bool right;
    };

    void add_text(Shown& column, std::string_view text, std::size_t width) {
        char* at = pending_.reserve(std::max(text.size(), kShortCell));
        std::memcpy(at, kBlanks, kShortCell);
        std::memcpy(at, text.data(), text.size());
        place(column, at, text.size(), width);
    }

    // padded: size bytes of text, then at least kShortCell blanks.
    void add_padded(Shown& column, const char* padded, std::size_t size, std::size_t width) {
        char* at = pending_.reserve(std::max(size, kShortCell));
        if (size <= kShortCell)
            std::memcpy(at, padded, kShortCell); // one fixed-size copy: no call
        else
            std::memcpy(at, padded, size);
        place(column, at, size, width);
    }

    void add_number(Shown& column, const Cell& cell) {
        char* at = pending_.reserve(std::max(kMaxNumberBytes, kShortCell));
        std::memcpy(at, kBlanks, kShortCell);
        const std::size_t size = static_cast<std::size_t>(write_number(at, cell) - at);
        place(column, at, size, size);
    }

    // Records the cell just written at `at` and keeps it with its blanks (at
    // least kShortCell bytes in all); widens its column.
    void place(Shown& column, const char* at, std::size_t size, std::size_t width) {
        pending_cells_.push_back({static_cast<std::uint32_t>(at - pending_.data()), static_cast<std::uint32_t>(size),
                                  static_cast<std::uint32_t>(width)});
        column.width = std::max(column.width, width);
        pending_.commit(at + std::max(size, kShortCell));
    }

    void print_pending() {
        if (!header_printed_) {
            print_row(headers_.data(), header_cells_.data());
            header_printed_ = true;
        }
        for (std::size_t i = 0; i < pending_cells_.size(); i += columns_.size())
            print_row(pending_.data(), &pending_cells_[i]);
        pending_.clear();
        pending_cells_.clear();
    }

    // Cells padded with blanks to their column's width, two blanks apart; no
    // blanks after the last one.
    void print_row(const char* text, const CellText* cells) {
        const std::size_t last = columns_.size() - 1;
        std::size_t length = 1; // the LF
        for (std::size_t c = 0; c <= last; ++c)
            length += c == last && !columns_[c].right ? cells[c].size
                                                      : columns_[c].width - cells[c].width + cells[c].size + kGap;
        char* const start = out_.reserve(length + kShortCell);
        std::memset(start, ' ', length);
        char* at = start;
        for (std::size_t c = 0; c <= last; ++c) {
            const std::size_t pad = columns_[c].width - cells[c].width;
            if (columns_[c].right) at += pad;
            const char* cell = text + cells[c].offset;
            if (cells[c].size <= kShortCell)
                std::memcpy(at, cell, kShortCell); // the cell, and the blanks stored after it
            else
                std::memcpy(at, cell, cells[c].size);
            at += cells[c].size;
            if (c < last) at += (columns_[c].right ? 0 : pad) + kGap;
        }
        *at++ = '\n';
        out_.commit(at);
    }

    OutputBuffer& out_;
    std::vector<Shown> columns_; // the columns the table shows
    Bytes headers_;
    std::vector<CellText> header_cells_;
    Bytes pending_; // the rows not printed yet
    std::vector<CellText> pending_cells_;
    bool header_printed_ = false;
    FixedTextCache<ShownText> fixed_;
    std::string scratch_;
};

}  // namespace

std::unique_ptr<RowWriter> make_table_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return std::make_unique<TableWriter>(columns, out);
}

}  // namespace kxcli
