// JSON Lines: one object per row, keys in column order (json_text.hpp
// writes the strings).
#include <string>
#include <vector>

#include "text/byte_class.hpp"
#include "output/json_text.hpp"
#include "output/number_text.hpp"
#include "output/row_writer.hpp"

namespace kxcli {
namespace {

// ASCII that goes into a JSON string as it is: no control, quote or backslash.
constexpr ByteClass kPlainBytes([](int c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });

class JsonWriter final : public RowWriter {
public:
    JsonWriter(std::span<const ColumnSpec> columns, OutputBuffer& out) : RowWriter(columns), out_(out) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string& key = keys_.emplace_back(i == 0 ? "{" : ",");
            append_json_string(key, columns[i].key);
            key += ':';
        }
    }

private:
    void write_cells(std::span<const Cell> cells, bool) override {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            out_.append(keys_[i]);
            write_value(cells[i]);
        }
        out_.append("}\n");
    }

    void write_value(const Cell& cell) {
        switch (cell.kind) {
        case Cell::Kind::Null: return out_.append("null");
        case Cell::Kind::Text: return write_string(cell.text());
        case Cell::Kind::Unsigned:
        case Cell::Kind::Signed: return out_.append(number_.of(cell));
        case Cell::Kind::Hex:
        case Cell::Kind::Record: return write_string(number_.of(cell));
        }
    }

    // Plain text, nearly all there is, as it is; the rest escaped.
    void write_string(std::string_view text) {
        if (kPlainBytes.holds_only(text)) {
            out_.append('"');
            out_.append(text);
            out_.append('"');
            return;
        }
        escaped_.clear();
        append_json_string(escaped_, text);
        out_.append(escaped_);
    }

    OutputBuffer& out_;
    std::vector<std::string> keys_; // {"key": and ,"key":
    NumberText number_;
    std::string escaped_;
};

}  // namespace

std::unique_ptr<RowWriter> make_json_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return std::make_unique<JsonWriter>(columns, out);
}

}  // namespace kxcli
