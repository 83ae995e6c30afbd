// CSV (RFC 4180 quoting, LF line ends): a header row of the column keys, then
// one row per line. Null cells are empty fields.
#include <algorithm>
#include <string>

#include "text/byte_class.hpp"
#include "text/display_text.hpp"
#include "output/number_text.hpp"
#include "output/row_writer.hpp"

namespace kxcli {
namespace {

// Printable ASCII and TAB, but for comma and quote: a field as it is.
constexpr ByteClass kPlainBytes([](int c) {
    return c == '\t' || (c >= 0x20 && c <= 0x7E && c != ',' && c != '"');
});

class CsvWriter final : public RowWriter {
public:
    CsvWriter(std::span<const ColumnSpec> columns, OutputBuffer& out, bool header) : RowWriter(columns), out_(out) {
        if (!header) return;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) out_.append(',');
            out_.append(columns[i].key);
        }
        out_.append('\n');
    }

private:
    void write_cells(std::span<const Cell> cells, bool) override {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) out_.append(',');
            if (cells[i].kind == Cell::Kind::Text)
                write_field(cells[i].text());
            else
                out_.append(number_.of(cells[i]));
        }
        out_.append('\n');
    }

    // Sanitized, and quoted when it holds a comma, a quote or a line end.
    void write_field(std::string_view text) {
        if (kPlainBytes.holds_only(text)) return out_.append(text);
        field_.clear();
        append_sanitized(field_, text, Controls::Keep);
        if (std::ranges::none_of(field_, [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }))
            return out_.append(field_);
        out_.append('"');
        for (const char c : field_) {
            if (c == '"') out_.append('"');
            out_.append(c);
        }
        out_.append('"');
    }

    OutputBuffer& out_;
    NumberText number_;
    std::string field_;
};

}  // namespace

std::unique_ptr<RowWriter> make_csv_writer(std::span<const ColumnSpec> columns, OutputBuffer& out,
                                           const WriterOptions& options) {
    return std::make_unique<CsvWriter>(columns, out, options.header);
}

}  // namespace kxcli
