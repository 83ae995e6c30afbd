// CSV (RFC 4180 quoting, LF line ends): a header row of the column keys, then
// one row per line. Null cells are empty fields.
#include <algorithm>

#include "batch_columns.hpp"
#include "byte_class.hpp"
#include "display_text.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

// Printable ASCII and TAB, but for comma and quote: a field as it is.
constexpr ByteClass kPlainBytes([](int c) {
    return c == '\t' || (c >= 0x20 && c <= 0x7E && c != ',' && c != '"');
});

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

class CsvWriter : public RowWriter {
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
        write_fields([cells](std::size_t i, Fields& fields) { visit_cell(cells[i], fields); });
    }
    void write(const Row& row) override {
        write_fields([this, &row](std::size_t i, Fields& fields) { visit_cell(row, columns_[i].id, fields); });
    }
    void finish() override {}

protected:
    // Each field at `at`, in the row's space.
    struct Fields : RowSpace {
        CsvWriter& writer;

        [[gnu::always_inline]] void null() {} // an empty field
        [[gnu::always_inline]] void text(std::string_view text) {
            if (kPlainBytes.holds_only(text)) {
                make_room(text.size());
                at = copy_text(at, text);
            } else {
                const std::string field = field_of(text);
                make_room(field.size());
                at = std::copy(field.begin(), field.end(), at);
            }
        }
        [[gnu::always_inline]] void fixed_text(std::string_view text) {
            const PaddedText& field = writer.fixed_.get(text, padded_field_of);
            make_room(field.size + kCopySlack);
            at = copy_padded(at, field);
        }
        [[gnu::always_inline]] void unsigned_number(std::uint64_t value) { at = write_decimal(at, value); }
        [[gnu::always_inline]] void line_number(std::uint64_t value) { at = copy_text(at, writer.line_.text_of(value)); }
        [[gnu::always_inline]] void signed_number(std::int64_t value) { at = write_signed(at, value); }
        [[gnu::always_inline]] void hex(std::uint64_t value, int digits) { at = write_hex(at, value, digits); }
        [[gnu::always_inline]] void record(const unsigned char* bytes, std::size_t size) { at = write_record(at, bytes, size); }
    };

    Fields begin_row() { return {RowSpace::begin(out_, row_room_), *this}; }
    void end_row(Fields& fields) {
        *fields.at++ = '\n';
        fields.end_row();
    }

    template <class VisitField>
    void write_fields(VisitField visit_field) {
        Fields fields = begin_row();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            *fields.at = ',';
            fields.at += i > 0 ? 1 : 0;
            visit_field(i, fields);
        }
        end_row(fields);
    }

    OutputBuffer& out_;
    std::span<const ColumnSpec> columns_;
    std::size_t row_room_;
    FixedTextCache<PaddedText> fixed_; // the fields of fixed texts
    CountingNumber line_;
};

// A batch row of a column set known at compile time: each field in turn,
// with no loop.
template <const auto& Columns>
class BatchCsvWriter final : public CsvWriter {
public:
    explicit BatchCsvWriter(OutputBuffer& out) : CsvWriter(Columns, out) {}

    using CsvWriter::write;
    [[gnu::flatten]] void write(const Row& row) override {
        Fields fields = begin_row();
        for_each_index<Columns.size()>([&](auto index) {
            if constexpr (decltype(index)::value > 0) *fields.at++ = ',';
            visit_cell(row, Columns[decltype(index)::value].id, fields);
        });
        end_row(fields);
    }
};

}  // namespace

std::unique_ptr<RowWriter> make_csv_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return with_batch_columns(
        columns,
        [&out]<const auto& Columns>() -> std::unique_ptr<RowWriter> {
            return std::make_unique<BatchCsvWriter<Columns>>(out);
        },
        [&]() -> std::unique_ptr<RowWriter> { return std::make_unique<CsvWriter>(columns, out); });
}

}  // namespace kxcli
