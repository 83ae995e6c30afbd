#include "output/row_writer.hpp"

namespace kxcli {

void RowWriter::write(const Row& row) {
    for (std::size_t i = 0; i < columns_.size(); ++i) cells_[i] = cell_of(row, columns_[i]);
    write_cells(cells_, !row.converted());
}

std::unique_ptr<RowWriter> make_row_writer(OutputFormat format, std::span<const ColumnSpec> columns,
                                           OutputBuffer& out, const WriterOptions& options) {
    switch (format) {
    case OutputFormat::Json: return make_json_writer(columns, out);
    case OutputFormat::Csv: return make_csv_writer(columns, out, options);
    case OutputFormat::Table: break;
    }
    return make_table_writer(columns, out, options);
}

}  // namespace kxcli
