// The three output formats: an aligned table for people, JSON Lines and CSV
// for programs. A writer takes one row of cells at a time, in the order of
// its columns.
#ifndef KXCPU_CLI_ROW_WRITER_HPP
#define KXCPU_CLI_ROW_WRITER_HPP

#include <memory>
#include <span>
#include <string>

#include "columns.hpp"
#include "options.hpp"
#include "output_buffer.hpp"

namespace kxcli {

class RowWriter {
public:
    virtual ~RowWriter() = default;
    // cells[i] is the value of column i.
    virtual void write(std::span<const Cell> cells) = 0;
    // After the last row (the table prints what it still holds).
    virtual void finish() = 0;
};

std::unique_ptr<RowWriter> make_table_writer(std::span<const ColumnSpec> columns, OutputBuffer& out);
std::unique_ptr<RowWriter> make_json_writer(std::span<const ColumnSpec> columns, OutputBuffer& out);
std::unique_ptr<RowWriter> make_csv_writer(std::span<const ColumnSpec> columns, OutputBuffer& out);
std::unique_ptr<RowWriter> make_row_writer(OutputFormat format, std::span<const ColumnSpec> columns,
                                           OutputBuffer& out);

// A number cell as text: decimal, or 0x and upper-case hex digits; at most
// kMaxNumberBytes. Returns the end of what was written.
inline constexpr std::size_t kMaxNumberBytes = 24;
char* write_number(char* out, const Cell& cell) noexcept;
void append_number(std::string& out, const Cell& cell);

}  // namespace kxcli

#endif  // KXCPU_CLI_ROW_WRITER_HPP
