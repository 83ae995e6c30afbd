// The table for people: columns aligned on the widest cell, by the columns a
// terminal gives each character. Widths come from the first block of rows
// and only grow afterwards, so a long list streams out with bounded memory.
//
// A block keeps each cell in 16 bytes: a number as its value, a text as
// where its shown form lies in the block's text store, followed by blanks up
// to kShortCell bytes. Printing formats numbers straight into their place in
// the line; a short text goes there as one fixed-size copy that brings its
// blanks along (the line was filled with blanks first, and the copy of the
// last cell ends in the room reserved past the line's end).
//
// On a terminal (TableLayout::width) the table fits the width: the columns
// of the highest drop order go first, then the last column (MEANING) is
// shortened or left out; a message says what was cut. Rows of failures are
// shown in red where the layout asks for colour.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch_columns.hpp"
#include "display_text.hpp"
#include "messages.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

constexpr std::size_t kBlockRows = 1000;
constexpr std::size_t kGap = 2;
constexpr std::size_t kShortCell = 16;
constexpr char kBlanks[kShortCell + 1] = "                ";
static_assert(sizeof kBlanks == kShortCell + 1);
constexpr std::string_view kCutMark = "...";
// A shortened last column keeps at least this many columns, and gives up
// columns to the left of it only below this many.
constexpr std::size_t kShortestCut = 10;
constexpr std::size_t kShortestKept = 30;
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kNoColour = "\x1b[0m";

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
    static constexpr auto kPrintable = [] {
        std::array<bool, 256> printable{};
        for (int c = 0x20; c < 0x7F; ++c) printable[c] = true;
        return printable;
    }();
    bool printable = true;
    for (const char c : text) printable &= kPrintable[static_cast<unsigned char>(c)];
    return printable;
}

// A fixed text as the table shows it: escaped, followed by 2 * kShortCell
// blanks (a short one is stored with one fixed-size copy).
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
    shown.padded.append(2 * kShortCell, ' ');
    return shown;
}

// A cell of a block: a number's value, or where its text lies.
struct StoredCell {
    std::uint64_t value; // a number, or the offset of a text or a record's bytes
    std::uint32_t size;  // of the text, or of the record
    std::uint16_t width; // the columns it takes
    Cell::Kind kind;
    std::uint8_t hex_digits;
};
static_assert(sizeof(StoredCell) == 16);

class TableWriter : public RowWriter {
public:
    TableWriter(std::span<const ColumnSpec> columns, OutputBuffer& out, TableLayout layout)
        : out_(out), specs_(columns), layout_(layout) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].in_table) continue;
            std::string header;
            for (const char c : columns[i].key)
                header += c == '_' ? ' ' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            columns_.push_back({.index = i, .right = columns[i].right_aligned, .drop_order = columns[i].drop_order,
                                .header = header});
            header_cells_.push_back(store_text(headers_, header, header.size()));
            columns_.back().width = header.size();
        }
        cells_.resize(kBlockRows * columns_.size());
    }

    void write(std::span<const Cell> cells) override {
        add_row([cells](std::size_t i, Store& store) { visit_cell(cells[i], store); }, false);
    }
    void write(const Row& row) override {
        add_row([this, &row](std::size_t i, Store& store) { visit_cell(row, specs_[i].id, store); },
                !row.converted());
    }

    void finish() override {
        print_pending();
        if (!cut_ && dropped_.empty()) return;
        out_.flush(); // the table, then what was cut of it
        std::string cut;
        for (const std::string& header : dropped_) cut += (cut.empty() ? "" : ", ") + header;
        if (!cut.empty()) cut += " left out";
        if (cut_) cut += (cut.empty() ? "" : ", ") + columns_[last_].header + " shortened";
        print_message("the table is cut to the terminal's " + std::to_string(layout_.width) + " columns (" + cut +
                      "); --json, --csv or a pipe (kxcpu ... | less -S) show every column in full");
    }

protected:
    struct Shown {
        std::size_t index;     // among the writer's columns
        std::size_t width = 0; // the widest cell so far, header included
        bool right = false;
        std::uint8_t drop_order = 0;
        bool dropped = false;
        std::string header;
    };

    // Keeps each value of a row as a cell of the block, and its width.
    struct Store {
        TableWriter& writer;
        StoredCell cell{};

        [[gnu::always_inline]] void null() { cell = {.value = 0, .size = 1, .width = 1, .kind = Cell::Kind::Null, .hex_digits = 0}; }
        [[gnu::always_inline]] void text(std::string_view text) {
            if (is_printable_ascii(text)) {
                cell = store_text(writer.texts_, text, text.size()); // shown as it is
                return;
            }
            std::string& shown = writer.scratch_;
            shown.clear();
            append_sanitized(shown, text, Controls::Escape);
            cell = store_text(writer.texts_, shown, display_width(shown));
        }
        [[gnu::always_inline]] void fixed_text(std::string_view text) {
            const ShownText& shown = writer.fixed_.get(text, shown_text);
            cell = writer.store_padded(shown.padded.data(), shown.size, shown.width);
        }
        [[gnu::always_inline]] void unsigned_number(std::uint64_t value) { number(Cell::Kind::Unsigned, value, decimal_size(value), 0); }
        [[gnu::always_inline]] void signed_number(std::int64_t value) {
            number(Cell::Kind::Signed, static_cast<std::uint64_t>(value), signed_size(value), 0);
        }
        [[gnu::always_inline]] void hex(std::uint64_t value, int digits) {
            number(Cell::Kind::Hex, value, 2 + static_cast<std::size_t>(digits), static_cast<std::uint8_t>(digits));
        }
        [[gnu::always_inline]] void record(const unsigned char* bytes, std::size_t size) {
            Bytes& texts = writer.texts_;
            char* at = texts.reserve(sizeof(EDevCode));
            std::memcpy(at, bytes, std::min(size, sizeof(EDevCode)));
            texts.commit(at + sizeof(EDevCode));
            cell = {.value = static_cast<std::uint64_t>(at - texts.data()),
                    .size = static_cast<std::uint32_t>(size),
                    .width = static_cast<std::uint16_t>(record_text_size(size)),
                    .kind = Cell::Kind::Record,
                    .hex_digits = 0};
        }
        void number(Cell::Kind kind, std::uint64_t value, std::size_t width, std::uint8_t digits) {
            cell = {.value = value, .size = 0, .width = static_cast<std::uint16_t>(width), .kind = kind,
                    .hex_digits = digits};
        }
    };

    template <class VisitCell>
    void add_row(VisitCell visit_cell_at, bool failed) {
        StoredCell* cells = row_cells();
        Store store{*this};
        for (Shown& column : columns_) {
            visit_cell_at(column.index, store);
            column.width = std::max<std::size_t>(column.width, store.cell.width);
            *cells++ = store.cell;
        }
        end_row(failed);
    }

    // Where the cells of the next row go, and its end.
    StoredCell* row_cells() { return &cells_[rows_ * columns_.size()]; }
    void end_row(bool failed) {
        failed_[rows_] = failed;
        if (++rows_ == kBlockRows) print_pending();
    }

    // The rows of the block, as laid out for the block.
    virtual void print_rows() {
        for (std::size_t row = 0; row < rows_; ++row)
            print_row(texts_.data(), &cells_[row * columns_.size()], failed_[row]);
    }
    // Nothing left out or shortened, nothing in colour.
    bool plain_layout() const { return dropped_.empty() && cut_limit_ == 0 && !layout_.colour; }

    // text, then kShortCell blanks, into the store.
    static StoredCell store_text(Bytes& store, std::string_view text, std::size_t width) {
        char* at = store.reserve(text.size() + kShortCell);
        std::memcpy(at, text.data(), text.size());
        std::memcpy(at + text.size(), kBlanks, kShortCell);
        store.commit(at + text.size() + kShortCell);
        return text_cell(at - store.data(), text.size(), width);
    }

    // padded: size bytes of text, then at least kShortCell blanks.
    StoredCell store_padded(const char* padded, std::size_t size, std::size_t width) {
        char* at = texts_.reserve(std::max(size, kShortCell) + kShortCell);
        if (size <= kShortCell)
            std::memcpy(at, padded, 2 * kShortCell); // one fixed-size copy: no call
        else
            std::memcpy(at, padded, size + kShortCell);
        texts_.commit(at + size + kShortCell);
        return text_cell(at - texts_.data(), size, width);
    }

    static StoredCell text_cell(std::ptrdiff_t offset, std::size_t size, std::size_t width) {
        return {.value = static_cast<std::uint64_t>(offset),
                .size = static_cast<std::uint32_t>(size),
                .width = static_cast<std::uint16_t>(std::min<std::size_t>(width, UINT16_MAX)),
                .kind = Cell::Kind::Text,
                .hex_digits = 0};
    }

    void print_pending() {
        if (!header_printed_) {
            lay_out();
            print_row(headers_.data(), header_cells_.data(), false);
            header_printed_ = true;
        } else if (cut_limit_ != 0) {
            // Columns before the last may have grown since.
            const std::size_t before = width_before_last() + kGap;
            cut_limit_ = layout_.width > before + kShortestCut ? layout_.width - before : kShortestCut;
        }
        print_rows();
        texts_.clear();
        rows_ = 0;
    }

    std::size_t width_before_last() const {
        std::size_t width = 0;
        for (std::size_t c = 0; c < last_; ++c)
            if (!columns_[c].dropped) width += columns_[c].width + kGap;
        return width == 0 ? 0 : width - kGap;
    }

    // On a terminal: which columns to leave out and how far to shorten the
    // last one, from the widths of the first block.
    void lay_out() {
        last_ = columns_.size() - 1;
        if (layout_.width == 0) return;
        const bool cuttable = !columns_[last_].right;
        const auto total = [&](std::size_t last_width) {
            const std::size_t before = width_before_last();
            return before + (before == 0 ? 0 : kGap) + last_width;
        };
        const std::size_t last_width = columns_[last_].width;
        const std::size_t kept = cuttable ? std::min(last_width, kShortestKept) : last_width;
        while (total(kept) > layout_.width) {
            Shown* drop = nullptr;
            for (std::size_t c = 0; c < last_; ++c)
                if (!columns_[c].dropped && columns_[c].drop_order != 0 &&
                    (drop == nullptr || columns_[c].drop_order >= drop->drop_order))
                    drop = &columns_[c];
            if (drop == nullptr) break;
            drop->dropped = true;
            dropped_.push_back(drop->header);
        }
        if (total(last_width) <= layout_.width || !cuttable) return;
        const std::size_t before = width_before_last() + kGap;
        if (layout_.width >= before + kShortestCut) {
            cut_limit_ = layout_.width - before;
        } else {
            columns_[last_].dropped = true;
            dropped_.push_back(columns_[last_].header);
            while (last_ > 0 && columns_[last_].dropped) --last_;
        }
    }

    // Cells padded with blanks to their column's width, two blanks apart; no
    // blanks after the last one.
    void print_row(const char* text, const StoredCell* cells, bool failed) {
        std::size_t length = 1; // the LF
        for (std::size_t c = 0; c <= last_; ++c) {
            if (columns_[c].dropped) continue;
            const std::size_t pad = columns_[c].width - cells[c].width;
            if (c == last_)
                length += (columns_[c].right ? pad : 0) + last_size(cells[c], text);
            else
                length += pad + bytes_of(cells[c]) + kGap;
        }
        const bool red = failed && layout_.colour;
        char* const start = out_.reserve(length + kShortCell + kMaxNumberBytes + kRed.size() + kNoColour.size());
        char* at = start;
        if (red) at = std::copy(kRed.begin(), kRed.end(), at);
        std::memset(at, ' ', length);
        for (std::size_t c = 0; c <= last_; ++c) {
            if (columns_[c].dropped) continue;
            const StoredCell& cell = cells[c];
            const std::size_t pad = columns_[c].width - cell.width;
            if (columns_[c].right) at += pad;
            if (c == last_ && cut_limit_ != 0 && cell.width > cut_limit_) {
                at = write_cut(at, text + cell.value, cell.size);
            } else {
                at = write_cell(at, cell, text);
            }
            if (c < last_) at += (columns_[c].right ? 0 : pad) + kGap;
        }
        if (red) at = std::copy(kNoColour.begin(), kNoColour.end(), at);
        *at++ = '\n';
        out_.commit(at);
    }

    // The bytes a cell takes in the line: a text its own, anything else its width.
    static std::size_t bytes_of(const StoredCell& cell) {
        return cell.kind == Cell::Kind::Text ? cell.size : cell.width;
    }

    // The same for the last column, which may be shortened.
    std::size_t last_size(const StoredCell& cell, const char* text) const {
        if (cell.kind != Cell::Kind::Text || cut_limit_ == 0 || cell.width <= cut_limit_) return bytes_of(cell);
        return bytes_within_width({text + cell.value, cell.size}, cut_limit_ - kCutMark.size()) + kCutMark.size();
    }

    [[gnu::always_inline]] static char* write_cell(char* at, const StoredCell& cell, const char* text) {
        switch (cell.kind) {
        case Cell::Kind::Null: *at = '-'; return at + 1;
        case Cell::Kind::Text: {
            const char* shown = text + cell.value;
            if (cell.size <= kShortCell)
                std::memcpy(at, shown, kShortCell); // the cell, and the blanks stored after it
            else
                std::memcpy(at, shown, cell.size);
            return at + cell.size;
        }
        case Cell::Kind::Record:
            return write_record(at, reinterpret_cast<const unsigned char*>(text + cell.value), cell.size);
        case Cell::Kind::Unsigned: return write_decimal(at, cell.value);
        case Cell::Kind::Signed: return write_signed(at, static_cast<std::int64_t>(cell.value));
        case Cell::Kind::Hex: return write_hex(at, cell.value, cell.hex_digits);
        }
        return at;
    }

    char* write_cut(char* at, const char* text, std::size_t size) {
        cut_ = true;
        const std::size_t kept = bytes_within_width({text, size}, cut_limit_ - kCutMark.size());
        at = std::copy_n(text, kept, at);
        return std::copy(kCutMark.begin(), kCutMark.end(), at);
    }

    OutputBuffer& out_;
    std::span<const ColumnSpec> specs_;
    TableLayout layout_;
    std::vector<Shown> columns_; // the columns the table shows
    Bytes headers_;
    std::vector<StoredCell> header_cells_;
    Bytes texts_; // of the rows not printed yet
    std::vector<StoredCell> cells_; // kBlockRows rows of the columns shown
    std::array<bool, kBlockRows> failed_{};
    std::size_t rows_ = 0;
    bool header_printed_ = false;
    std::size_t last_ = 0;      // the last column shown
    std::size_t cut_limit_ = 0; // the columns of the last one, when it is shortened
    bool cut_ = false;          // a cell was shortened
    std::vector<std::string> dropped_;
    FixedTextCache<ShownText> fixed_;
    std::string scratch_;
};

// The indexes of the columns a set shows in the table.
template <const auto& Columns>
constexpr auto shown_columns() {
    constexpr std::size_t kCount = std::count_if(Columns.begin(), Columns.end(), [](const ColumnSpec& c) {
        return c.in_table;
    });
    std::array<std::size_t, kCount> shown{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].in_table) shown[next++] = i;
    return shown;
}

// A batch row of a column set known at compile time: each cell in turn,
// with no loop; in a pipe, each line too.
template <const auto& Columns>
class BatchTableWriter final : public TableWriter {
public:
    BatchTableWriter(OutputBuffer& out, TableLayout layout) : TableWriter(Columns, out, layout) {}

    using TableWriter::write;
    void write(const Row& row) override {
        StoredCell* cells = row_cells();
        Store store{*this};
        for_each_index<kShown.size()>([&](auto shown) {
            constexpr std::size_t s = decltype(shown)::value;
            visit_cell(row, Columns[kShown[s]].id, store);
            columns_[s].width = std::max<std::size_t>(columns_[s].width, store.cell.width);
            cells[s] = store.cell;
        });
        end_row(!row.converted());
    }

private:
    static constexpr auto kShown = shown_columns<Columns>();
    static constexpr std::size_t kLast = kShown.size() - 1;

    void print_rows() override {
        if (!plain_layout()) return TableWriter::print_rows();
        std::array<std::size_t, kShown.size()> widths;
        for (std::size_t s = 0; s < widths.size(); ++s) widths[s] = columns_[s].width;
        for (std::size_t row = 0; row < rows_; ++row) print_plain_row(widths, &cells_[row * kShown.size()]);
    }

    void print_plain_row(const std::array<std::size_t, kShown.size()>& widths, const StoredCell* cells) {
        std::size_t length = 1; // the LF
        for_each_index<kShown.size()>([&](auto shown) {
            constexpr std::size_t s = decltype(shown)::value;
            const std::size_t pad = widths[s] - cells[s].width;
            if constexpr (s == kLast)
                length += (Columns[kShown[s]].right_aligned ? pad : 0) + bytes_of(cells[s]);
            else
                length += pad + bytes_of(cells[s]) + kGap;
        });
        char* at = out_.reserve(length + kShortCell + kMaxNumberBytes);
        std::memset(at, ' ', length);
        const char* text = texts_.data();
        for_each_index<kShown.size()>([&](auto shown) {
            constexpr std::size_t s = decltype(shown)::value;
            constexpr bool kRight = Columns[kShown[s]].right_aligned;
            const std::size_t pad = widths[s] - cells[s].width;
            if constexpr (kRight) at += pad;
            at = write_cell(at, cells[s], text);
            if constexpr (s != kLast) at += (kRight ? 0 : pad) + kGap;
        });
        *at++ = '\n';
        out_.commit(at);
    }
};

}  // namespace

std::unique_ptr<RowWriter> make_table_writer(std::span<const ColumnSpec> columns, OutputBuffer& out,
                                             TableLayout layout) {
    return with_batch_columns(
        columns,
        [&]<const auto& Columns>() -> std::unique_ptr<RowWriter> {
            return std::make_unique<BatchTableWriter<Columns>>(out, layout);
        },
        [&]() -> std::unique_ptr<RowWriter> { return std::make_unique<TableWriter>(columns, out, layout); });
}

}  // namespace kxcli
