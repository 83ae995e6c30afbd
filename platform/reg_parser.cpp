#include "reg_parser.hpp"

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "utf.hpp"

namespace kx::platform {
namespace {

constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) noexcept {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Removes prefix (in any case) from s; false if s does not start with it.
bool consume_prefix(std::string_view& s, std::string_view prefix) noexcept {
    if (s.size() < prefix.size() || !equals_ignoring_case(s.substr(0, prefix.size()), prefix)) return false;
    s.remove_prefix(prefix.size());
    return true;
}

// 1 to max_digits hex digits, the whole of s.
std::optional<std::uint32_t> parse_hex(std::string_view s, std::size_t max_digits) noexcept {
    if (s.empty() || s.size() > max_digits) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : s) {
        const char l = lower(c);
        std::uint32_t digit = 0;
        if (l >= '0' && l <= '9') {
            digit = static_cast<std::uint32_t>(l - '0');
        } else if (l >= 'a' && l <= 'f') {
            digit = static_cast<std::uint32_t>(l - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value << 4 | digit;
    }
    return value;
}

class LineReader {
public:
    explicit LineReader(std::string_view text) noexcept : rest_(text), done_(text.empty()) {}

    // The next line without its line break.
    bool next(std::string_view& line) noexcept {
        if (done_) return false;
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = rest_;
            done_ = true;
        } else {
            line = rest_.substr(0, end);
            rest_.remove_prefix(end + 1);
            done_ = rest_.empty();
        }
        return true;
    }

private:
    std::string_view rest_;
    bool done_;
};

// A quoted string at the start of s, with \\ and \" unescaped (any other
// backslash is kept as it is); s is left after the closing quote. Nothing if
// the string is not closed.
std::optional<std::string> read_quoted(std::string_view& s) {
    std::string text;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return text;
        }
        if (c == '\\') {
            if (i + 1 == s.size()) break;
            if (s[i + 1] == '\\' || s[i + 1] == '"') ++i;
        }
        text += s[i];
    }
    return std::nullopt;
}

std::u16string to_utf16(std::string_view text) { return utf::to_utf16(text); }

RegistryValue string_value(std::string_view text) {
    const std::u16string units = to_utf16(text);
    RegistryValue value{kTypeString, {}};
    value.data.resize((units.size() + 1) * sizeof(char16_t));
    std::memcpy(value.data.data(), units.c_str(), value.data.size());
    return value;
}

// "hex:" or "hex(N):" data: comma-separated bytes, continued on the next line
// after a trailing backslash.
std::optional<RegistryValue> hex_value(std::string_view data, LineReader& lines) {
    RegistryValue value{kTypeBinary, {}};
    if (!data.empty() && data.front() == '(') {
        const std::size_t close = data.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        const auto type = parse_hex(data.substr(1, close - 1), 8);
        if (!type) return std::nullopt;
        value.type = *type;
        data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':') return std::nullopt;
    data.remove_prefix(1);

    std::string bytes;
    for (;;) {
        data = trim(data);
        const bool continued = !data.empty() && data.back() == '\\';
        if (continued) data.remove_suffix(1);
        bytes.append(data);
        if (!continued) break;
        if (!lines.next(data)) return std::nullopt;  // cut off in the middle
    }

    std::string_view list = trim(bytes);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const auto byte = parse_hex(trim(list.substr(0, comma)), 2);
        if (!byte) return std::nullopt;
        value.data.push_back(static_cast<unsigned char>(*byte));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
        if (trim(list).empty()) return std::nullopt;  // a trailing comma
    }
    return value;
}

std::optional<RegistryValue> dword_value(std::string_view digits) {
    const auto number = parse_hex(trim(digits), 8);
    if (!number) return std::nullopt;
    RegistryValue value{kTypeDword, {}};
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<unsigned char>(*number >> shift));
    return value;
}

// What follows "=": a quoted string, dword:, hex: or hex(N):.
std::optional<RegistryValue> parse_data(std::string_view data, LineReader& lines) {
    if (!data.empty() && data.front() == '"') {
        const auto text = read_quoted(data);
        if (!text || !trim(data).empty()) return std::nullopt;
        return string_value(*text);
    }
    if (consume_prefix(data, "dword:")) return dword_value(data);
    if (consume_prefix(data, "hex")) return hex_value(data, lines);
    return std::nullopt;  // includes "-", which deletes a value on import
}

// "Name"=data or @=data.
void parse_value_line(std::string_view line, LineReader& lines, RegistryKey& key) {
    std::optional<std::string> name;
    if (line.front() == '@') {
        name.emplace();
        line.remove_prefix(1);
    } else {
        name = read_quoted(line);
        if (!name) return;
    }
    line = trim(line);
    if (line.empty() || line.front() != '=') return;
    auto value = parse_data(trim(line.substr(1)), lines);
    if (!value || value->data.size() > std::numeric_limits<std::uint32_t>::max()) return;
    key.set_value(to_utf16(*name), std::move(*value));
}

// [HKEY_LOCAL_MACHINE\path] or [HKLM\path]: the key that the next values go
// to. Null for any other root, a deletion ([-...]) or a malformed line, so
// that the values after it go nowhere.
RegistryKey* open_section(std::string_view line, RegistryStore& store) {
    if (line.size() < 2 || line.back() != ']') return nullptr;
    std::string_view path = line.substr(1, line.size() - 2);
    const std::size_t separator = path.find('\\');
    const std::string_view root = path.substr(0, separator);
    if (!equals_ignoring_case(root, "HKEY_LOCAL_MACHINE") && !equals_ignoring_case(root, "HKLM")) return nullptr;
    path.remove_prefix(separator == std::string_view::npos ? path.size() : separator);
    return &store.add_key(normalize_key_path(to_utf16(path)));
}

// A file that starts with the UTF-16LE byte order mark, as some editors save
// registry exports, is read as UTF-16LE.
std::string utf16le_to_utf8(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return utf::to_utf8(units);
}

}  // namespace

RegistryStore parse_reg_text(std::string_view text) {
    if (text.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) {
        return parse_reg_text(utf16le_to_utf8(text.substr(kUtf16LeBom.size())));
    }
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());

    RegistryStore store;
    RegistryKey* section = nullptr;  // the header line and anything before a section are skipped
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line)) {
        line = trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            section = open_section(line, store);
        } else if (section != nullptr && (line.front() == '"' || line.front() == '@')) {
            parse_value_line(line, lines, *section);
        }
    }
    return store;
}

}  // namespace kx::platform
