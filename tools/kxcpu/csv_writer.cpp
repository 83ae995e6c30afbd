// CSV (RFC 4180 quoting, LF line ends): a header row of the column keys, then
// one row per line. Null cells are empty fields.
#include <algorithm>

#include "display_text.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

// Printable ASCII that needs no quotes: written as it is.
bool is_plain(std::string_view text) {
    bool plain = true;
    for (const char c : text) plain &= c >= 0x20 && c <= 0x7E && c != ',' && c != '"';
    return plain;
}

// The field as written: sanitized, and quoted when it holds a comma, a quote
// or a line end.
std::string field_of(std::string_view text) {
    std::string field;
    append_sanitized(field, text, Controls::Keep);
    const bool quote = std::ranges::any_of(field, [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    if (!quote) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

PaddedText padded_field_of(std::string_view text) { return PaddedText::of(field_of(text)); }

// Room for a separator and a value other than text, with a copy's slack.
constexpr std::size_t kValueRoom = 1 + kMaxNumberBytes + kCopySlack;

class CsvWriter final : public RowWriter {
public:
    CsvWriter(std::span<const ColumnSpec> columns, OutputBuffer& out)
        : out_(out), columns_(columns), row_room_(columns.size() * kValueRoom + 1) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) out_.append(",");
            out_.append(columns[i].key);
        }
        out_.append("\n");
    }

    void write(std::span<const Cell> cells) override {
        write_cells([cells](std::size_t i) { return cells[i]; });
    }
    void write(const Row& row) override {
        write_cells([this, &row](std::size_t i) { return cell_of(row, columns_[i].id); });
    }
    void finish() override {}

private:
    template <class CellAt>
    void write_cells(CellAt cell_at) {
        char* at = out_.reserve(row_room_);
        char* end = at + row_room_;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Cell cell = cell_at(i);
            *at = ',';
            at += i > 0 ? 1 : 0;
            if (cell.kind != Cell::Kind::Text) {
                at = write_number(at, cell); // nothing for a null cell
                continue;
            }
            const std::string_view text = cell.text();
            if (cell.fixed) {
                const PaddedText& field = fixed_.get(text, padded_field_of);
                at = make_room(at, end, field.size + kCopySlack);
                at = copy_padded(at, field);
            } else if (is_plain(text)) {
                at = make_room(at, end, text.size());
                at = std::copy(text.begin(), text.end(), at);
            } else {
                const std::string field = field_of(text);
                at = make_room(at, end, field.size());
                at = std::copy(field.begin(), field.end(), at);
            }
        }
        *at++ = '\n';
        out_.commit(at);
    }

    // As in the JSON writer: room for bytes more, and a row's room after them.
    char* make_room(char* at, char*& end, std::size_t bytes) {
        if (static_cast<std::size_t>(end - at) >= bytes + row_room_) return at;
        out_.commit(at);
        at = out_.reserve(bytes + row_room_);
        end = at + bytes + row_room_;
        return at;
    }

    OutputBuffer& out_;
    std::span<const ColumnSpec> columns_;
    std::size_t row_room_;
    FixedTextCache<PaddedText> fixed_; // the fields of fixed texts
};

}  // namespace

std::unique_ptr<RowWriter> make_csv_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return std::make_unique<CsvWriter>(columns, out);
}

}  // namespace kxcli
