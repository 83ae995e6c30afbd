// JSON Lines: one object per row, keys in column order. Text that is not
// well-formed UTF-8 is written with U+FFFD in its place.
//
// nlohmann json escapes the keys and any text beyond ASCII; ASCII text, all
// a batch writes but for ill-formed lines, is escaped here in one pass. A
// json object per row, dumped, costs several times a conversion, and a batch
// of a million lines should cost about what its conversions cost.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "row_writer.hpp"

namespace kxcli {
namespace {

std::string quoted(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The JSON string of ASCII text; at most 6 bytes per character and the quotes.
char* write_ascii_string(char* out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && c != '"' && c != '\\') {
            *out++ = c;
            continue;
        }
        *out++ = '\\';
        switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\f': *out++ = 'f'; break;
        case '\n': *out++ = 'n'; break;
        case '\r': *out++ = 'r'; break;
        case '\t': *out++ = 't'; break;
        default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = kHex[byte >> 4];
            *out++ = kHex[byte & 0xF];
        }
    }
    *out++ = '"';
    return out;
}

class JsonWriter final : public RowWriter {
public:
    JsonWriter(std::span<const ColumnSpec> columns, OutputBuffer& out) : out_(out) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            keys_.push_back((std::string(i == 0 ? "{" : ",") += quoted(columns[i].key)) += ':');
    }

    void write(std::span<const Cell> cells) override {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            const Cell& cell = cells[i];
            if (cell.kind == Cell::Kind::Text && (cell.fixed || !is_ascii(cell.text))) {
                out_.append(keys_[i]);
                if (cell.fixed)
                    out_.append(fixed_.get(cell.text, quoted));
                else
                    out_.append(quoted(cell.text));
                continue;
            }
            const std::size_t text_bytes = cell.kind == Cell::Kind::Text ? 6 * cell.text.size() : 0;
            char* at = out_.reserve(keys_[i].size() + kMaxNumberBytes + 2 + text_bytes);
            at = std::copy(keys_[i].begin(), keys_[i].end(), at);
            switch (cell.kind) {
            case Cell::Kind::Null: at = std::copy_n("null", 4, at); break;
            case Cell::Kind::Text: at = write_ascii_string(at, cell.text); break;
            case Cell::Kind::Unsigned:
            case Cell::Kind::Signed: at = write_number(at, cell); break;
            case Cell::Kind::Hex:
                *at++ = '"';
                at = write_number(at, cell);
                *at++ = '"';
                break;
            }
            out_.commit(at);
        }
        out_.append("}\n");
    }

    void finish() override {}

private:
    std::vector<std::string> keys_; // {"key": and ,"key":
    OutputBuffer& out_;
    FixedTextCache<std::string> fixed_; // quoted and escaped
};

}  // namespace

std::unique_ptr<RowWriter> make_json_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return std::make_unique<JsonWriter>(columns, out);
}

}  // namespace kxcli
