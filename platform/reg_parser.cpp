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
        ++number_;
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

    // Of the line next() gave last, from 1.
    std::uint32_t number() const noexcept { return number_; }

private:
    std::string_view rest_;
    bool done_;
    std::uint32_t number_ = 0;
};

// Why a line is skipped: nullptr for a line that was read.
using Problem = const char*;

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
Problem hex_value(std::string_view data, LineReader& lines, RegistryValue& value) {
    value = {kTypeBinary, {}};
    if (!data.empty() && data.front() == '(') {
        const std::size_t close = data.find(')');
        if (close == std::string_view::npos) return "hex( without its closing )";
        const auto type = parse_hex(data.substr(1, close - 1), 8);
        if (!type) return "the type of hex(N) is not 1 to 8 hex digits";
        value.type = *type;
        data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':') return "no : after hex";
    data.remove_prefix(1);

    std::string bytes;
    for (;;) {
        data = trim(data);
        const bool continued = !data.empty() && data.back() == '\\';
        if (continued) data.remove_suffix(1);
        bytes.append(data);
        if (!continued) break;
        if (!lines.next(data)) return "the file ends inside a hex value continued with \\";
    }

    std::string_view list = trim(bytes);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const auto byte = parse_hex(trim(list.substr(0, comma)), 2);
        if (!byte) return "a hex byte that is not 1 or 2 hex digits";
        value.data.push_back(static_cast<unsigned char>(*byte));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
        if (trim(list).empty()) return "a comma after the last hex byte";
    }
    return nullptr;
}

Problem dword_value(std::string_view digits, RegistryValue& value) {
    const auto number = parse_hex(trim(digits), 8);
    if (!number) return "a dword that is not 1 to 8 hex digits";
    value = {kTypeDword, {}};
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<unsigned char>(*number >> shift));
    return nullptr;
}

// What follows "=": a quoted string, dword:, hex: or hex(N):.
Problem parse_data(std::string_view data, LineReader& lines, RegistryValue& value) {
    if (!data.empty() && data.front() == '"') {
        const auto text = read_quoted(data);
        if (!text) return "a string without its closing quote";
        if (!trim(data).empty()) return "text after the closing quote";
        value = string_value(*text);
        return nullptr;
    }
    if (consume_prefix(data, "dword:")) return dword_value(data, value);
    if (consume_prefix(data, "hex")) return hex_value(data, lines, value);
    // "-" deletes a value on import; a registry read here only holds values.
    if (trim(data) == "-") return "a value deletion (\"Name\"=-)";
    return "data that is not a \"string\", dword: or hex:";
}

// "Name"=data or @=data.
Problem parse_value_line(std::string_view line, LineReader& lines, RegistryKey& key, std::uint32_t file) {
    std::optional<std::string> name;
    if (line.front() == '@') {
        name.emplace();
        line.remove_prefix(1);
    } else {
        name = read_quoted(line);
        if (!name) return "a value name without its closing quote";
    }
    line = trim(line);
    if (line.empty() || line.front() != '=') return "no = after the value name";
    RegistryValue value;
    if (const Problem problem = parse_data(trim(line.substr(1)), lines, value)) return problem;
    value.file = file;
    if (value.data.size() > std::numeric_limits<std::uint32_t>::max()) return "a value of more than 4 GiB";
    key.set_value(to_utf16(*name), std::move(value));
    return nullptr;
}

// [HKEY_LOCAL_MACHINE\path] or [HKLM\path]: the key that the next values go
// to. Null for any other root, a deletion ([-...]) or a malformed line, so
// that the values after it go nowhere; problem then says which.
RegistryKey* open_section(std::string_view line, RegistryStore& store, Problem& problem) {
    if (line.size() < 2 || line.back() != ']') {
        problem = "a section line without its closing ]: skipped with the values below it";
        return nullptr;
    }
    std::string_view path = line.substr(1, line.size() - 2);
    if (path.starts_with('-')) {
        problem = "a key deletion ([-...]): skipped with the values below it";
        return nullptr;
    }
    const std::size_t separator = path.find('\\');
    const std::string_view root = path.substr(0, separator);
    if (!equals_ignoring_case(root, "HKEY_LOCAL_MACHINE") && !equals_ignoring_case(root, "HKLM")) {
        problem = "a section of another root than HKEY_LOCAL_MACHINE: skipped with the values below it";
        return nullptr;
    }
    path.remove_prefix(separator == std::string_view::npos ? path.size() : separator);
    return &store.add_key(normalize_key_path(to_utf16(path)));
}

bool is_header(std::string_view line) noexcept {
    return equals_ignoring_case(line, "Windows Registry Editor Version 5.00") || equals_ignoring_case(line, "REGEDIT4");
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
    RegistryStore store;
    read_reg_text(text, store, store.add_file(""));
    return store;
}

void read_reg_text(std::string_view text, RegistryStore& store, std::uint32_t file) {
    if (text.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) {
        read_reg_text(utf16le_to_utf8(text.substr(kUtf16LeBom.size())), store, file);
        return;
    }
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());

    RegistryKey* section = nullptr;
    bool in_section = false;  // a section line came, read or skipped
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const std::uint32_t number = lines.number();
        line = trim(line);
        if (line.empty() || line.front() == ';') continue;
        Problem problem = nullptr;
        if (line.front() == '[') {
            section = open_section(line, store, problem);
            in_section = true;
        } else if (line.front() == '"' || line.front() == '@') {
            if (section != nullptr)
                problem = parse_value_line(line, lines, *section, file);
            else if (!in_section)
                problem = "a value above the first section: it belongs to no key";
            // Below a skipped section: that section's line says why.
        } else if (in_section || !is_header(line)) {
            problem = "neither a section, a value nor a comment";
        }
        if (problem != nullptr) store.add_skipped({number, problem, file});
    }
}

}  // namespace kx::platform
