// JSON Lines: one object per row, keys in column order, strings escaped as
// nlohmann json escapes them. Text that is not well-formed UTF-8 is written
// with U+FFFD in its place.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "byte_class.hpp"
#include "number_text.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

// ASCII that goes into a JSON string as it is: no control, quote or backslash.
constexpr ByteClass kPlainBytes([](int c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
constexpr ByteClass kAscii([](int c) { return c < 0x80; });

// nlohmann's escaping, for the keys and for any text that is not plain.
std::string quoted(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class JsonWriter final : public RowWriter {
public:
    JsonWriter(std::span<const ColumnSpec> columns, OutputBuffer& out) : RowWriter(columns), out_(out) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string& key = keys_.emplace_back(i == 0 ? "{" : ",");
            key += quoted(columns[i].key);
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

    // Plain text as it is, other ASCII escaped here (a backslash in U3E0\G10,
    // a TAB after a number prefix), and the rest by nlohmann, which also
    // replaces ill-formed UTF-8.
    void write_string(std::string_view text) {
        if (!kAscii.holds_only(text)) return out_.append(quoted(text));
        out_.append('"');
        if (kPlainBytes.holds_only(text))
            out_.append(text);
        else
            write_escaped(text);
        out_.append('"');
    }

    void write_escaped(std::string_view ascii) {
        static constexpr char kHex[] = "0123456789abcdef";
        for (const char c : ascii) {
            if (kPlainBytes.contains(c)) {
                out_.append(c);
                continue;
            }
            out_.append('\\');
            switch (c) {
            case '"': out_.append('"'); break;
            case '\\': out_.append('\\'); break;
            case '\b': out_.append('b'); break;
            case '\f': out_.append('f'); break;
            case '\n': out_.append('n'); break;
            case '\r': out_.append('r'); break;
            case '\t': out_.append('t'); break;
            default:
                out_.append("u00");
                out_.append(kHex[c >> 4]);
                out_.append(kHex[c & 0xF]);
            }
        }
    }

    OutputBuffer& out_;
    std::vector<std::string> keys_; // {"key": and ,"key":
    NumberText number_;
};

}  // namespace

std::unique_ptr<RowWriter> make_json_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return std::make_unique<JsonWriter>(columns, out);
}

}  // namespace kxcli
