// CSV (RFC 4180 quoting, LF line ends): a header row of the column keys, then
// one row per line. Null cells are empty fields.
#include <algorithm>

#include "display_text.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

// Printable ASCII that needs no quotes: written as it is.
bool is_plain(std::string_view text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7E || c == ',' || c == '"') return false;
    return true;
}

class CsvWriter final : public RowWriter {
public:
    CsvWriter(std::span<const ColumnSpec> columns, OutputBuffer& out) : columns_(columns.size()), out_(out) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) out_.append(",");
            out_.append(columns[i].key);
        }
        out_.append("\n");
    }

    void write(std::span<const Cell> cells) override {
        for (std::size_t i = 0; i < columns_; ++i) {
            const Cell& cell = cells[i];
            if (cell.kind == Cell::Kind::Text) {
                if (i > 0) out_.append(",");
                if (cell.fixed)
                    out_.append(fixed_.get(cell.text, [this](std::string_view text) { return field_of(text); }));
                else
                    append_field(cell.text);
                continue;
            }
            char* at = out_.reserve(1 + kMaxNumberBytes);
            if (i > 0) *at++ = ',';
            out_.commit(write_number(at, cell)); // nothing for a null cell
        }
        out_.append("\n");
    }

    void finish() override {}

private:
    void append_field(std::string_view text) {
        if (is_plain(text)) {
            out_.append(text);
            return;
        }
        out_.append(field_of(text));
    }

    // The field as written: sanitized, and quoted when it holds a comma, a
    // quote or a line end.
    std::string field_of(std::string_view text) {
        field_.clear();
        append_sanitized(field_, text, Controls::Keep);
        const bool quote = std::ranges::any_of(field_, [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
        if (!quote) return field_;
        std::string quoted = "\"";
        for (const char c : field_) {
            if (c == '"') quoted += '"';
            quoted += c;
        }
        quoted += '"';
        return quoted;
    }

    std::size_t columns_;
    OutputBuffer& out_;
    std::string field_;
    FixedTextCache<std::string> fixed_; // the fields of fixed texts
};

}  // namespace

std::unique_ptr<RowWriter> make_csv_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return std::make_unique<CsvWriter>(columns, out);
}

}  // namespace kxcli
