// The table for people: columns aligned on the widest cell, by the columns a
// terminal gives each character. Widths come from the first block of rows
// and only grow afterwards, so a long list streams out with bounded memory.
//
// Each row of a block is written at once as its line, with the widths known
// so far, and the place of each cell in it is kept. When no cell of the
// block was wider than its column, the block's lines are printed as they
// are; otherwise (always in the first block) each line is laid out again
// from its cells with the block's final widths.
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
#include "byte_class.hpp"
#include "display_text.hpp"
#include "messages.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

constexpr std::size_t kBlockRows = 1000;
constexpr std::size_t kGap = 2;
constexpr std::size_t kBlankRun = 32;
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

// n blanks at at; a short run as one fixed-size copy (the room after it is
// reserved, and written over by what follows).
[[gnu::always_inline]] inline char* blanks(char* at, std::size_t n) noexcept {
    static constexpr char kBlanks[kBlankRun + 1] = "                                ";
    if (n <= kBlankRun)
        std::memcpy(at, kBlanks, kBlankRun);
    else
        std::memset(at, ' ', n);
    return at + n;
}

constexpr ByteClass kPrintableAscii([](int c) { return c >= 0x20 && c < 0x7F; });

// A fixed text as the table shows it: escaped, followed by kCopySlack blanks.
struct ShownText {
    PaddedText padded;
    std::size_t width = 0;
};

ShownText shown_text(std::string_view text) {
    std::string shown;
    append_sanitized(shown, text, Controls::Escape);
    const std::size_t width = display_width(shown);
    return {PaddedText::of(std::move(shown)), width};
}

// Where a cell lies in the block's lines, and the columns it takes.
struct CellPlace {
    std::uint32_t offset;
    std::uint16_t size;
    std::uint16_t width;
};

// Room a row takes in the block besides its texts: each value other than
// text, its padding in a fixed-size run and the gap.
constexpr std::size_t kValueRoom = kMaxNumberBytes + kBlankRun + kGap;

class TableWriter : public RowWriter {
public:
    TableWriter(std::span<const ColumnSpec> columns, OutputBuffer& out, TableLayout layout)
        : out_(out), specs_(columns), layout_(layout) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].in_table) continue;
            std::string header;
            for (const char c : columns[i].key)
                header += c == '_' ? ' ' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            columns_.push_back({.index = i,
                                .width = header.size(),
                                .right = columns[i].right_aligned,
                                .drop_order = columns[i].drop_order,
                                .header = header});
            row_room_ += kValueRoom;
            widths_ += header.size();
        }
        places_.resize(kBlockRows * columns_.size());
    }

    void write(std::span<const Cell> cells) override {
        Place place = begin_row();
        for (std::size_t s = 0; s < columns_.size(); ++s) {
            place.next(s);
            visit_cell(cells[columns_[s].index], place);
        }
        end_row(place, false);
    }
    void write(const Row& row) override {
        Place place = begin_row();
        for (std::size_t s = 0; s < columns_.size(); ++s) {
            place.next(s);
            visit_cell(row, specs_[columns_[s].index].id, place);
        }
        end_row(place, !row.converted());
    }

    void finish() override {
        print_block();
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

    // Writes each value of a row in its place in the row's line, with the
    // widths known so far, and keeps where it lies.
    struct Place {
        TableWriter& writer;
        char* at;
        char* end;
        CellPlace* places;
        std::size_t column = 0;
        bool right = false;
        bool last = false;
        std::size_t width = 0; // of the column

        [[gnu::always_inline]] void next(std::size_t shown) {
            column = shown;
            const Shown& shown_column = writer.columns_[shown];
            right = shown_column.right;
            last = shown + 1 == writer.columns_.size();
            width = shown_column.width;
        }

        [[gnu::always_inline]] void null() {
            put(1, [](char* to) {
                *to = '-';
                return to + 1;
            });
        }
        [[gnu::always_inline]] void text(std::string_view text) {
            if (kPrintableAscii.holds_only(text)) return put_text(text, text.size()); // shown as it is
            std::string& shown = writer.scratch_;
            shown.clear();
            append_sanitized(shown, text, Controls::Escape);
            put_text(shown, display_width(shown));
        }
        [[gnu::always_inline]] void fixed_text(std::string_view text) {
            const ShownText& shown = writer.fixed_.get(text, shown_text);
            make_room(shown.padded.size + kCopySlack);
            put(shown.width, [&shown](char* to) { return copy_padded(to, shown.padded); });
        }
        [[gnu::always_inline]] void unsigned_number(std::uint64_t value) {
            put(decimal_size(value), [value](char* to) { return write_decimal(to, value); });
        }
        [[gnu::always_inline]] void signed_number(std::int64_t value) {
            put(signed_size(value), [value](char* to) { return write_signed(to, value); });
        }
        [[gnu::always_inline]] void line_number(std::uint64_t value) {
            const std::string_view text = writer.line_.text_of(value);
            put(text.size(), [text](char* to) { return copy_text(to, text); });
        }
        [[gnu::always_inline]] void hex(std::uint64_t value, int digits) {
            put(2 + static_cast<std::size_t>(digits), [=](char* to) { return write_hex(to, value, digits); });
        }
        [[gnu::always_inline]] void record(const unsigned char* bytes, std::size_t size) {
            put(record_text_size(size), [=](char* to) { return write_record(to, bytes, size); });
        }

        [[gnu::always_inline]] void put_text(std::string_view text, std::size_t columns) {
            make_room(text.size());
            put(columns, [text](char* to) { return copy_text(to, text); });
        }

        // The cell of cell_width columns that write(to) writes, padded to
        // the column's width (which it widens if need be), then the gap.
        template <class Write>
        [[gnu::always_inline]] void put(std::size_t cell_width, Write write) {
            if (cell_width > width) {
                writer.widths_ += cell_width - width;
                writer.columns_[column].width = width = cell_width;
                writer.regrown_ = true;
            }
            const std::size_t pad = width - cell_width;
            if (right) at = blanks(at, pad);
            char* const start = at;
            at = write(at);
            *places++ = {static_cast<std::uint32_t>(start - writer.lines_.data()),
                         static_cast<std::uint16_t>(std::min<std::ptrdiff_t>(at - start, UINT16_MAX)),
                         static_cast<std::uint16_t>(std::min<std::size_t>(cell_width, UINT16_MAX))};
            if (!last) at = blanks(at, (right ? 0 : pad) + kGap);
        }

        // Room for bytes more, and a whole row's after them.
        [[gnu::always_inline]] void make_room(std::size_t bytes) {
            const std::size_t row = writer.row_room();
            if (static_cast<std::size_t>(end - at) >= bytes + row) return;
            writer.lines_.commit(at);
            at = writer.lines_.reserve(bytes + row + kTextRoom);
            end = at + bytes + row + kTextRoom;
        }
    };

    // Room for a row without texts: its values, gaps and padding to the
    // widths of the columns.
    std::size_t row_room() const { return row_room_ + widths_; }

    Place begin_row() {
        const std::size_t room = row_room() + kTextRoom;
        char* at = lines_.reserve(room);
        return {*this, at, at + room, &places_[rows_ * columns_.size()]};
    }
    void end_row(Place& place, bool failed) {
        *place.at++ = '\n';
        lines_.commit(place.at);
        failed_[rows_] = failed;
        if (++rows_ == kBlockRows) print_block();
    }

private:
    void print_block() {
        if (!header_printed_) {
            lay_out();
            print_header();
            header_printed_ = true;
        } else if (cut_limit_ != 0) {
            // Columns before the last may have grown since.
            const std::size_t before = width_before_last() + kGap;
            cut_limit_ = layout_.width > before + kShortestCut ? layout_.width - before : kShortestCut;
        }
        if (!regrown_ && dropped_.empty() && cut_limit_ == 0 && !layout_.colour) {
            out_.write_through({lines_.data(), lines_.size()}); // laid out as they were written
        } else {
            for (std::size_t row = 0; row < rows_; ++row)
                print_line(lines_.data(), &places_[row * columns_.size()], failed_[row]);
        }
        lines_.clear();
        rows_ = 0;
        regrown_ = false;
    }

    void print_header() {
        std::string text;
        std::vector<CellPlace> places;
        for (const Shown& column : columns_) {
            places.push_back({static_cast<std::uint32_t>(text.size()), static_cast<std::uint16_t>(column.header.size()),
                              static_cast<std::uint16_t>(column.header.size())});
            text += column.header;
        }
        print_line(text.data(), places.data(), false);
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

    // A line laid out again from its cells, which lie in text: each padded to
    // its column's width, two blanks apart, no blanks after the last one; the
    // columns left out skipped, the last one shortened where the layout says.
    void print_line(const char* text, const CellPlace* places, bool failed) {
        std::size_t length = kRed.size() + kNoColour.size() + 1;
        for (std::size_t c = 0; c <= last_; ++c) length += columns_[c].width + places[c].size + kGap + kBlankRun;
        char* at = out_.reserve(length);
        if (failed && layout_.colour) at = std::copy(kRed.begin(), kRed.end(), at);
        for (std::size_t c = 0; c <= last_; ++c) {
            if (columns_[c].dropped) continue;
            const CellPlace& place = places[c];
            const std::string_view cell(text + place.offset, place.size);
            const std::size_t pad = columns_[c].width - std::min<std::size_t>(place.width, columns_[c].width);
            if (columns_[c].right) at = blanks(at, pad);
            if (c == last_ && cut_limit_ != 0 && place.width > cut_limit_) {
                cut_ = true;
                at = copy_text(at, cell.substr(0, bytes_within_width(cell, cut_limit_ - kCutMark.size())));
                at = std::copy(kCutMark.begin(), kCutMark.end(), at);
            } else {
                at = copy_text(at, cell);
            }
            if (c < last_) at = blanks(at, (columns_[c].right ? 0 : pad) + kGap);
        }
        if (failed && layout_.colour) at = std::copy(kNoColour.begin(), kNoColour.end(), at);
        *at++ = '\n';
        out_.commit(at);
    }

protected:
    OutputBuffer& out_;
    std::span<const ColumnSpec> specs_;
    TableLayout layout_;
    std::vector<Shown> columns_; // the columns the table shows
    std::size_t row_room_ = 1;   // the LF, and kValueRoom a column
    std::size_t widths_ = 0;     // of the columns shown

private:
    Bytes lines_;                   // of the block's rows
    std::vector<CellPlace> places_; // kBlockRows rows of the columns shown
    std::array<bool, kBlockRows> failed_{};
    std::size_t rows_ = 0;
    bool regrown_ = false; // a column of the block grew after a line was written
    bool header_printed_ = false;
    std::size_t last_ = 0;      // the last column shown
    std::size_t cut_limit_ = 0; // the columns of the last one, when it is shortened
    bool cut_ = false;          // a cell was shortened
    std::vector<std::string> dropped_;
    FixedTextCache<ShownText> fixed_;
    CountingNumber line_;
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
// with no loop.
template <const auto& Columns>
class BatchTableWriter final : public TableWriter {
public:
    BatchTableWriter(OutputBuffer& out, TableLayout layout) : TableWriter(Columns, out, layout) {}

    using TableWriter::write;
    [[gnu::flatten]] void write(const Row& row) override {
        Place place = begin_row();
        for_each_index<kShown.size()>([&](auto shown) {
            constexpr std::size_t s = decltype(shown)::value;
            place.column = s;
            place.right = Columns[kShown[s]].right_aligned;
            place.last = s + 1 == kShown.size();
            place.width = columns_[s].width;
            visit_cell(row, Columns[kShown[s]].id, place);
        });
        end_row(place, !row.converted());
    }

private:
    static constexpr auto kShown = shown_columns<Columns>();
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
