// The table for people: columns aligned on the widest cell, by the columns a
// terminal gives each character. Rows are held back a block at a time;
// widths come from the first block and only grow afterwards, so a long list
// streams out with bounded memory.
//
// On a terminal (TableLayout::width) the table fits the width: the last
// column (MEANING) is shortened with an ellipsis first, then the columns of
// the highest drop order are left out, and MEANING last of all; a message
// says what was cut. Rows of failures are shown in red where the layout asks
// for colour.
#include <algorithm>
#include <string>
#include <vector>

#include "text/byte_class.hpp"
#include "text/display_text.hpp"
#include "messages.hpp"
#include "output/number_text.hpp"
#include "output/row_writer.hpp"

namespace kxcli {
namespace {

constexpr std::size_t kBlockRows = 1000;
constexpr std::size_t kGap = 2;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6"; // U+2026, one column
// A shortened last column keeps at least this many columns.
constexpr std::size_t kShortestCut = 10;
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kNoColour = "\x1b[0m";

constexpr ByteClass kPrintableAscii([](int c) { return c >= 0x20 && c < 0x7F; });

// A cell as the table shows it, and the terminal columns it takes.
struct CellText {
    std::string_view text;
    std::size_t width;
};

class TableWriter final : public RowWriter {
public:
    TableWriter(std::span<const ColumnSpec> columns, OutputBuffer& out, const WriterOptions& options)
        : RowWriter(columns), out_(out), layout_(options.layout), header_(options.header) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].in_table) continue;
            std::string header;
            for (const char c : columns[i].key)
                header += c == '_' ? ' ' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            shown_.push_back({.index = i,
                              .width = header.size(),
                              .right = columns[i].right_aligned,
                              .drop_order = columns[i].drop_order,
                              .header = header});
        }
        last_ = shown_.size() - 1;
    }

    void finish() override {
        print_block();
        if (!cut_ && dropped_.empty()) return;
        out_.flush(); // the table, then what was cut of it
        std::string cut;
        for (const std::string& header : dropped_) cut += (cut.empty() ? "" : ", ") + header;
        if (!cut.empty()) cut += " left out";
        if (cut_) cut += (cut.empty() ? "" : ", ") + shown_[last_].header + " shortened";
        print_message("the table is cut to the terminal's " + std::to_string(layout_.width) + " columns (" + cut +
                      "); --json, --csv or a pipe (kxcpu ... | less -S) show every column in full");
    }

private:
    struct Shown {
        std::size_t index;     // among the writer's columns
        std::size_t width = 0; // the widest cell so far, header included
        bool right = false;
        std::uint8_t drop_order = 0;
        bool dropped = false;
        std::string header;
    };

    // Where a cell's text lies in block_.
    struct Place {
        std::size_t offset;
        std::size_t size;
        std::size_t width;
    };

    void write_cells(std::span<const Cell> cells, bool failed) override {
        for (Shown& column : shown_) {
            const CellText cell = shown_text(cells[column.index]);
            places_.push_back({block_.size(), cell.text.size(), cell.width});
            block_ += cell.text;
            column.width = std::max(column.width, cell.width);
        }
        failed_.push_back(failed);
        if (failed_.size() == kBlockRows) print_block();
    }

    CellText shown_text(const Cell& cell) {
        if (cell.kind == Cell::Kind::Null) return {"-", 1};
        if (cell.kind != Cell::Kind::Text) {
            const std::string_view number = number_.of(cell);
            return {number, number.size()};
        }
        const std::string_view text = cell.text();
        if (kPrintableAscii.holds_only(text)) return {text, text.size()};
        escaped_.clear();
        append_sanitized(escaped_, text, Controls::Escape);
        return {escaped_, display_width(escaped_)};
    }

    void print_block() {
        if (!laid_out_) {
            lay_out();
            laid_out_ = true;
            if (header_) {
                std::vector<CellText> headers;
                for (const Shown& column : shown_) headers.push_back({column.header, column.header.size()});
                print_line(headers.data(), false);
            }
        } else if (cut_limit_ != 0) {
            // Columns before the last may have grown since.
            cut_limit_ = std::max(kShortestCut, layout_.width - std::min(layout_.width, width_before_last() + kGap));
        }
        std::vector<CellText> line(shown_.size());
        for (std::size_t row = 0; row < failed_.size(); ++row) {
            for (std::size_t c = 0; c < shown_.size(); ++c) {
                const Place& place = places_[row * shown_.size() + c];
                line[c] = {std::string_view(block_).substr(place.offset, place.size), place.width};
            }
            print_line(line.data(), failed_[row]);
        }
        block_.clear();
        places_.clear();
        failed_.clear();
    }

    std::size_t width_before_last() const {
        std::size_t width = 0;
        for (std::size_t c = 0; c < last_; ++c)
            if (!shown_[c].dropped) width += shown_[c].width + kGap;
        return width == 0 ? 0 : width - kGap;
    }

    // On a terminal: how far to shorten the last column and which columns to
    // leave out, from the widths of the first block.
    void lay_out() {
        if (layout_.width == 0) return;
        const auto total = [this](std::size_t last_width) {
            const std::size_t before = width_before_last();
            return before + (before == 0 ? 0 : kGap) + last_width;
        };
        const std::size_t last_width = shown_[last_].width;
        const bool cuttable = !shown_[last_].right;
        const std::size_t shortest = cuttable ? std::min(last_width, kShortestCut) : last_width;
        while (total(shortest) > layout_.width) {
            Shown* drop = nullptr;
            for (std::size_t c = 0; c < last_; ++c)
                if (!shown_[c].dropped && shown_[c].drop_order != 0 &&
                    (drop == nullptr || shown_[c].drop_order >= drop->drop_order))
                    drop = &shown_[c];
            if (drop == nullptr) break;
            drop->dropped = true;
            dropped_.push_back(drop->header);
        }
        if (total(last_width) <= layout_.width || !cuttable) return;
        const std::size_t before = width_before_last() + kGap;
        if (layout_.width >= before + shortest) {
            cut_limit_ = layout_.width - before;
        } else {
            shown_[last_].dropped = true;
            dropped_.push_back(shown_[last_].header);
            while (last_ > 0 && shown_[last_].dropped) --last_;
        }
    }

    // A line: each cell padded to its column's width, two blanks apart, no
    // blanks after the last one; the columns left out skipped, the last one
    // shortened where the layout says.
    void print_line(const CellText* cells, bool failed) {
        const bool red = failed && layout_.colour;
        if (red) out_.append(kRed);
        for (std::size_t c = 0; c <= last_; ++c) {
            if (shown_[c].dropped) continue;
            const CellText& cell = cells[c];
            const std::size_t pad = shown_[c].width - std::min(cell.width, shown_[c].width);
            if (shown_[c].right) out_.append(pad, ' ');
            if (c == last_ && cut_limit_ != 0 && cell.width > cut_limit_) {
                cut_ = true;
                out_.append(cell.text.substr(0, bytes_within_width(cell.text, cut_limit_ - 1)));
                out_.append(kEllipsis);
            } else {
                out_.append(cell.text);
            }
            if (c < last_) out_.append((shown_[c].right ? 0 : pad) + kGap, ' ');
        }
        if (red) out_.append(kNoColour);
        out_.append('\n');
    }

    OutputBuffer& out_;
    TableLayout layout_;
    bool header_;
    std::vector<Shown> shown_; // the columns the table shows
    std::string block_;        // the texts of the block's cells
    std::vector<Place> places_; // of the block's cells, row by row
    std::vector<bool> failed_;  // of the block's rows
    bool laid_out_ = false;
    std::size_t last_ = 0;      // the last column shown
    std::size_t cut_limit_ = 0; // the columns of the last one, when it is shortened
    bool cut_ = false;          // a cell was shortened
    std::vector<std::string> dropped_;
    NumberText number_;
    std::string escaped_;
};

}  // namespace

std::unique_ptr<RowWriter> make_table_writer(std::span<const ColumnSpec> columns, OutputBuffer& out,
                                             const WriterOptions& options) {
    return std::make_unique<TableWriter>(columns, out, options);
}

}  // namespace kxcli
