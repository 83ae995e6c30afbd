// The table for people: columns aligned on the widest cell. Widths come from
// the first block of rows and only grow afterwards, so a long list streams
// out with bounded memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display_text.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

constexpr std::size_t kBlockRows = 1000;
constexpr std::string_view kGap = "  ";

class TableWriter final : public RowWriter {
public:
    TableWriter(std::span<const ColumnSpec> columns, OutputBuffer& out) : out_(out) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].in_table) continue;
            std::string header;
            for (const char c : columns[i].key)
                header += c == '_' ? ' ' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            columns_.push_back({i, header.size(), columns[i].right_aligned});
            add_cell(header);
        }
        headers_.swap(pending_text_);
        header_cells_.swap(pending_cells_);
    }

    void write(std::span<const Cell> cells) override {
        for (const Shown& column : columns_) {
            const std::size_t i = column.index;
            const std::size_t start = pending_text_.size();
            const Cell& cell = cells[i];
            const bool text = cell.kind == Cell::Kind::Text;
            if (cell.kind == Cell::Kind::Null)
                pending_text_ += '-';
            else if (text)
                append_sanitized(pending_text_, cell.text, Controls::Escape);
            else
                append_number(pending_text_, cell);
            const std::size_t size = pending_text_.size() - start;
            const std::size_t width = text ? display_width(std::string_view(pending_text_).substr(start)) : size;
            pending_cells_.push_back(
                {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(width)});
        }
        if (pending_cells_.size() >= kBlockRows * columns_.size()) print_pending();
    }

    void finish() override { print_pending(); }

private:
    struct CellText {
        std::uint32_t offset, size, width;
    };

    void add_cell(std::string_view text) {
        pending_cells_.push_back({static_cast<std::uint32_t>(pending_text_.size()),
                                  static_cast<std::uint32_t>(text.size()),
                                  static_cast<std::uint32_t>(display_width(text))});
        pending_text_ += text;
    }

    void print_pending() {
        for (std::size_t i = 0; i < pending_cells_.size(); ++i) {
            std::size_t& width = columns_[i % columns_.size()].width;
            width = std::max<std::size_t>(width, pending_cells_[i].width);
        }
        if (!header_printed_) {
            print_row(headers_, header_cells_.data());
            header_printed_ = true;
        }
        for (std::size_t i = 0; i < pending_cells_.size(); i += columns_.size())
            print_row(pending_text_, &pending_cells_[i]);
        pending_text_.clear();
        pending_cells_.clear();
    }

    // Cells padded with blanks to their column's width, two blanks apart; no
    // blanks after the last one.
    void print_row(std::string_view text, const CellText* cells) {
        const std::size_t last = columns_.size() - 1;
        std::size_t length = 1; // the LF
        for (std::size_t c = 0; c <= last; ++c)
            length += c == last && !columns_[c].right ? cells[c].size : columns_[c].width - cells[c].width + cells[c].size + kGap.size();
        char* const start = out_.reserve(length);
        std::memset(start, ' ', length);
        char* at = start;
        for (std::size_t c = 0; c <= last; ++c) {
            const std::size_t pad = columns_[c].width - cells[c].width;
            if (columns_[c].right) at += pad;
            std::memcpy(at, text.data() + cells[c].offset, cells[c].size);
            at += cells[c].size;
            if (c < last) at += (columns_[c].right ? 0 : pad) + kGap.size();
        }
        *at++ = '\n';
        out_.commit(at);
    }

    OutputBuffer& out_;
    struct Shown {
        std::size_t index; // among the writer's columns
        std::size_t width;
        bool right;
    };
    std::vector<Shown> columns_; // the columns the table shows
    std::string headers_;
    std::vector<CellText> header_cells_;
    std::string pending_text_; // the rows not printed yet
    std::vector<CellText> pending_cells_;
    bool header_printed_ = false;
};

}  // namespace

std::unique_ptr<RowWriter> make_table_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return std::make_unique<TableWriter>(columns, out);
}

}  // namespace kxcli
