// JSON Lines: one object per row, keys in column order. Text that is not
// well-formed UTF-8 is written with U+FFFD in its place.
//
// nlohmann json escapes the keys and any text beyond ASCII; ASCII text, all
// a batch writes but for ill-formed lines, is escaped here in one pass. A
// json object per row, dumped, costs several times a conversion, and a batch
// of a million lines should cost about what its conversions cost.
#include <nlohmann/json.hpp>
#include <array>
#include <string>
#include <vector>

#include "batch_columns.hpp"
#include "byte_class.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

std::string quoted(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ASCII that goes into a JSON string as it is: no control, quote or backslash.
constexpr ByteClass kPlainBytes([](int c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; });

bool is_ascii(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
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

// Room for a value other than text: a number or a record in quotes, and the
// slack of the key copied before it.
constexpr std::size_t kValueRoom = kMaxNumberBytes + 2 + kCopySlack;

class JsonWriter : public RowWriter {
public:
    JsonWriter(std::span<const ColumnSpec> columns, OutputBuffer& out) : out_(out), columns_(columns) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            keys_.push_back(PaddedText::of((std::string(i == 0 ? "{" : ",") += quoted(columns[i].key)) += ':'));
            row_room_ += keys_.back().size + kValueRoom;
        }
        row_room_ += 2;
    }

    void write(std::span<const Cell> cells) override {
        write_values([cells](std::size_t i, Values& values) { visit_cell(cells[i], values); });
    }
    void write(const Row& row) override {
        write_values([this, &row](std::size_t i, Values& values) { visit_cell(row, columns_[i].id, values); });
    }
    void finish() override {}

protected:
    // Each value in its JSON form at `at`, in the row's space.
    struct Values : RowSpace {
        JsonWriter& writer;

        [[gnu::always_inline]] void null() { at = std::copy_n("null", 4, at); }
        [[gnu::always_inline]] void text(std::string_view text) {
            if (kPlainBytes.holds_only(text)) {
                make_room(text.size() + 2);
                *at = '"';
                at = copy_text(at + 1, text);
                *at++ = '"';
            } else if (is_ascii(text)) {
                make_room(6 * text.size() + 2);
                at = write_ascii_string(at, text);
            } else {
                const std::string value = quoted(text);
                make_room(value.size());
                at = std::copy(value.begin(), value.end(), at);
            }
        }
        [[gnu::always_inline]] void fixed_text(std::string_view text) {
            const PaddedText& value = writer.fixed_.get(text, quoted_padded);
            make_room(value.size + kCopySlack);
            at = copy_padded(at, value);
        }
        [[gnu::always_inline]] void unsigned_number(std::uint64_t value) { at = write_decimal(at, value); }
        [[gnu::always_inline]] void line_number(std::uint64_t value) { at = copy_text(at, writer.line_.text_of(value)); }
        [[gnu::always_inline]] void signed_number(std::int64_t value) { at = write_signed(at, value); }
        [[gnu::always_inline]] void hex(std::uint64_t value, int digits) {
            *at = '"';
            at = write_hex(at + 1, value, digits);
            *at++ = '"';
        }
        [[gnu::always_inline]] void record(const unsigned char* bytes, std::size_t size) {
            *at = '"';
            at = write_record(at + 1, bytes, size);
            *at++ = '"';
        }
    };

    // The row's values, keys and all, between begin_row and end_row.
    Values begin_row() { return {RowSpace::begin(out_, row_room_), *this}; }
    void end_row(Values& values) {
        *values.at++ = '}';
        *values.at++ = '\n';
        values.end_row();
    }

    template <class VisitValue>
    void write_values(VisitValue visit_value) {
        Values values = begin_row();
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            values.at = copy_padded(values.at, keys_[i]);
            visit_value(i, values);
        }
        end_row(values);
    }

    OutputBuffer& out_;
    std::span<const ColumnSpec> columns_;
    std::vector<PaddedText> keys_; // {"key": and ,"key":
    std::size_t row_room_ = 0;
    FixedTextCache<PaddedText> fixed_; // quoted and escaped
    CountingNumber line_;
};

// {"key": for the first column, ,"key": for the others (keys are plain names).
template <const auto& Columns, std::size_t I>
constexpr auto json_key() {
    constexpr std::string_view key = Columns[I].key;
    std::array<char, key.size() + 4> text{};
    text[0] = I == 0 ? '{' : ',';
    text[1] = '"';
    std::copy(key.begin(), key.end(), text.begin() + 2);
    text[key.size() + 2] = '"';
    text[key.size() + 3] = ':';
    return text;
}

// A batch row of a column set known at compile time: each key and value in
// turn, with no loop.
template <const auto& Columns>
class BatchJsonWriter final : public JsonWriter {
public:
    explicit BatchJsonWriter(OutputBuffer& out) : JsonWriter(Columns, out) {}

    using JsonWriter::write;
    [[gnu::flatten]] void write(const Row& row) override {
        Values values = begin_row();
        for_each_index<Columns.size()>([&](auto index) {
            static constexpr auto kKey = json_key<Columns, decltype(index)::value>();
            values.at = std::copy_n(kKey.data(), kKey.size(), values.at);
            visit_cell(row, Columns[decltype(index)::value].id, values);
        });
        end_row(values);
    }
};

}  // namespace

std::unique_ptr<RowWriter> make_json_writer(std::span<const ColumnSpec> columns, OutputBuffer& out) {
    return with_batch_columns(
        columns,
        [&out]<const auto& Columns>() -> std::unique_ptr<RowWriter> {
            return std::make_unique<BatchJsonWriter<Columns>>(out);
        },
        [&]() -> std::unique_ptr<RowWriter> { return std::make_unique<JsonWriter>(columns, out); });
}

}  // namespace kxcli
