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

PaddedText quoted_padded(std::string_view text) { return PaddedText::of(quoted(text)); }

class JsonWriter final : public RowWriter {
public:
    JsonWriter(std::span<const ColumnSpec> columns, OutputBuffer& out) : out_(out) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            keys_.push_back(PaddedText::of((std::string(i == 0 ? "{" : ",") += quoted(columns[i].key)) += ':'));
            keys_bytes_ += keys_.back().size + kCopySlack;
        }
    }

    // The row is written in one piece into room reserved for its longest
    // form: a key and a value each take at most their size and kCopySlack.
    void write(std::span<const Cell> cells) override {
        std::size_t bound = keys_bytes_ + 2;
        for (const Cell& cell : cells) {
            if (cell.kind != Cell::Kind::Text) {
                bound += kMaxNumberBytes + 2 + kCopySlack;
            } else if (cell.fixed) {
                bound += fixed_.get(cell.text, quoted_padded).size + kCopySlack;
            } else if (is_ascii(cell.text)) {
                bound += 6 * cell.text.size() + 2;
            } else {
                other_.push_back(quoted(cell.text));
                bound += other_.back().size();
            }
        }
        char* at = out_.reserve(bound);
        std::size_t other = 0;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            const Cell& cell = cells[i];
            at = copy_padded(at, keys_[i]);
            switch (cell.kind) {
            case Cell::Kind::Null: at = std::copy_n("null", 4, at); break;
            case Cell::Kind::Text:
                if (cell.fixed) {
                    at = copy_padded(at, fixed_.get(cell.text, quoted_padded));
                } else if (is_ascii(cell.text)) {
                    at = write_ascii_string(at, cell.text);
                } else {
                    at = std::copy(other_[other].begin(), other_[other].end(), at);
                    ++other;
                }
                break;
            case Cell::Kind::Unsigned:
            case Cell::Kind::Signed: at = write_number(at, cell); break;
            case Cell::Kind::Hex:
                *at++ = '"';
                at = write_number(at, cell);
                *at++ = '"';
                break;
            }
        }
        *at++ = '}';
        *at++ = '\n';
        out_.commit(at);
        other_.clear();
    }

    void finish() override {}

private:
    std::vector<PaddedText> keys_; // {"key": and ,"key":
    std::size_t keys_bytes_ = 0;
    OutputBuffer& out_;
    FixedTextCache<PaddedText> fixed_; // quoted and escaped
    std::vector<std::string> other_;   // the row's texts beyond ASCII, quoted
};

}  // namespace

std::unique_ptr<RowWriter> make_json_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return std::make_unique<JsonWriter>(columns, out);
}

}  // namespace kxcli
