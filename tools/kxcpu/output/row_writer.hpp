// The three output formats: an aligned table for people, JSON Lines and CSV
// for programs. A writer takes one row at a time: a batch row, whose cells it
// takes from its columns, or a row of cells in the order of its columns.
#ifndef KXCPU_CLI_ROW_WRITER_HPP
#define KXCPU_CLI_ROW_WRITER_HPP

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "output/columns.hpp"
#include "options.hpp"
#include "output/output_buffer.hpp"

namespace kxcli {

class RowWriter {
public:
    explicit RowWriter(std::span<const ColumnSpec> columns) : columns_(columns), cells_(columns.size()) {}
    virtual ~RowWriter() = default;
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // cells[i] is the value of column i.
    void write(std::span<const Cell> cells) { write_cells(cells, false); }
    // The row's values in the writer's columns; a row that did not convert
    // is a failure (the table marks it on a terminal).
    void write(const Row& row);
    // After the last row (the table prints what it still holds).
    virtual void finish() {}

protected:
    virtual void write_cells(std::span<const Cell> cells, bool failed) = 0;

    std::span<const ColumnSpec> columns_;

private:
    std::vector<Cell> cells_;
};

// How the table fits a terminal: its width in columns (0: no limit, as in a
// pipe), and whether failures are marked in colour.
struct TableLayout {
    std::size_t width = 0;
    bool colour = false;
};

// How a writer writes the rows: the table's layout, and whether the table
// and CSV start with a header row.
struct WriterOptions {
    WriterOptions(TableLayout table_layout = {}, bool with_header = true) noexcept // NOLINT: a layout is options
        : layout(table_layout), header(with_header) {}
    TableLayout layout;
    bool header;
};

std::unique_ptr<RowWriter> make_table_writer(std::span<const ColumnSpec> columns, OutputBuffer& out,
                                             const WriterOptions& options);
std::unique_ptr<RowWriter> make_json_writer(std::span<const ColumnSpec> columns, OutputBuffer& out);
std::unique_ptr<RowWriter> make_csv_writer(std::span<const ColumnSpec> columns, OutputBuffer& out,
                                           const WriterOptions& options);
std::unique_ptr<RowWriter> make_row_writer(OutputFormat format, std::span<const ColumnSpec> columns,
                                           OutputBuffer& out, const WriterOptions& options = {});

}  // namespace kxcli

#endif  // KXCPU_CLI_ROW_WRITER_HPP
