// Script files: the scripting calls of fake_generator.hpp written one per
// line, for processes that load a fake without linking the test's side.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "fake_dispatch.hpp"
#include "fake_generator.hpp"

namespace fakegen {
namespace {

// Turns text lines into scripting calls on a Fake. A line such as "CheckDeviceKind on_device=0x20
// flag=1" names an entry point, then an optional selector, then setters. apply_environment_script
// reads the file and passes it to apply_script, which hands each line to apply_line; that picks
// the Script and gives the setters to apply_setter, which parses their values. Bad input is
// reported by throwing std::invalid_argument, to which apply_script adds the line number and for
// which apply_environment_script ends the process.
[[noreturn]] void bad(std::string_view what, std::string_view token) {
    throw std::invalid_argument(std::string(what) + ": " + std::string(token));
}

// Reads decimal or 0x-prefixed hexadecimal with an optional minus sign, and refuses values that
// Number cannot hold. The sign is taken off first, so -0x10 is read as -16.
template <class Number>
Number number(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The end check refuses trailing characters: "12a" stops at the a, and a bare "0x" is read as
    // decimal and stops at the x.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) bad("not a number", text);
    const auto highest = static_cast<unsigned long long>(std::numeric_limits<Number>::max());
    if (!negative && magnitude <= highest) return static_cast<Number>(magnitude);
    // The lowest signed value has a magnitude one above the highest. For int16_t, -32768 has
    // magnitude 32768, which wraps to 0x8000 and converts back to -32768. An unsigned Number
    // refuses a minus sign, even before 0.
    if (negative && std::is_signed_v<Number> && magnitude <= highest + 1)
        return static_cast<Number>(static_cast<std::make_unsigned_t<Number>>(0ull - magnitude));
    bad("number out of range", text);
}

// Keeps empty parts, so "a,,b" gives three and an empty text gives one. The parts are views into
// the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// UTF-8 with \uXXXX, \t and \\ escapes, as UTF-16 units.
std::u16string text(std::string_view value) {
    std::u16string units;
    for (std::size_t i = 0; i < value.size();) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte == '\\') {
            const std::string_view rest = value.substr(i + 1);
            if (rest.starts_with('\\')) {
                units += u'\\';
                i += 2;
            } else if (rest.starts_with('t')) {
                units += u'\t';
                i += 2;
            } else if (rest.starts_with('u') && rest.size() >= 5) {
                // The prefix makes number read the four digits as hexadecimal, and a
                // non-hexadecimal digit is refused there. Each escape gives one UTF-16 unit, so a
                // character above U+FFFF takes two escapes.
                units += static_cast<char16_t>(number<std::uint16_t>("0x" + std::string(rest.substr(1, 4))));
                i += 6;
            } else {
                bad("unknown escape", value.substr(i));
            }
            continue;
        }
        // One UTF-8 sequence; the fakes' texts are designations, mostly ASCII.
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        if (i + length > value.size()) bad("cut UTF-8 sequence", value);
        // The mask keeps the payload bits of the lead byte: for two bytes it is 0x1F, so C3 A9
        // becomes 3 << 6 | 0x29, which is U+00E9.
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (value[i + k] & 0x3F);
        // Code points above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600 after the
        // subtraction, giving D83D and DE00.
        if (code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
        i += length;
    }
    return units;
}

// The exact count matters because callers index the result without further checks.
template <std::size_t N>
std::vector<std::string_view> fields(std::string_view value) {
    std::vector<std::string_view> parts = split(value, ',');
    if (parts.size() != N) bad("expected " + std::to_string(N) + " comma-separated fields", value);
    return parts;
}

// Each field is range-checked for its own width, so 256 as the first field is refused rather than
// cut to 0.
DevCode dev_record(std::string_view value) {
    const auto f = fields<4>(value);
    return {number<std::uint8_t>(f[0]), number<std::uint8_t>(f[1]), number<std::uint32_t>(f[2]),
            number<std::uint32_t>(f[3])};
}

EDevCode edev_record(std::string_view value) {
    const auto f = fields<8>(value);
    return {number<std::uint8_t>(f[0]),  number<std::uint8_t>(f[1]),  number<std::uint32_t>(f[2]),
            number<std::uint32_t>(f[3]), number<std::uint16_t>(f[4]), number<std::uint16_t>(f[5]),
            number<std::uint8_t>(f[6]),  number<std::uint8_t>(f[7])};
}

// has_value tells a bare word from an empty value: "text=" sets an empty text, while "text" alone
// is an unknown setter, and so is "crash=1".
void apply_setter(Script& script, std::string_view name, std::string_view value, bool has_value) {
    if (!has_value) {
        if (name == "crash") script.crash();
        else if (name == "hang") script.hang();
        else if (name == "throw") script.throw_exception();
        else bad("unknown setter", name);
        return;
    }
    if (name == "answer") script.answer(number<std::uint32_t>(value));
    else if (name == "handle") script.handle(number<kx_gen>(value));
    else if (name == "dev") script.dev(dev_record(value));
    else if (name == "edev") script.edev(edev_record(value));
    else if (name == "flag") script.flag(number<std::uint32_t>(value));
    else if (name == "kind") script.kind(number<std::int16_t>(value));
    else if (name == "detail") script.detail(number<std::int16_t>(value));
    else if (name == "range") {
        const auto f = fields<2>(value);
        script.range(number<std::int64_t>(f[0]), number<std::int64_t>(f[1]));
    } else if (name == "text") script.text(text(value));
    else if (name == "code") script.code(number<std::uint32_t>(value));
    else if (name == "size") script.size(number<std::uint32_t>(value));
    else if (name == "spill") script.spill(number<std::uint32_t>(value));
    else bad("unknown setter", name);
}

void apply_line(const Fake& fake, std::string_view line) {
    std::vector<std::string_view> tokens;
    for (const std::string_view token : split(line, ' '))
        if (!token.empty()) tokens.push_back(token);
    if (tokens.empty()) return;
    std::size_t next = 1;
    // Looks at the second token alone, so a selector must come directly after the entry name. A
    // match also moves next past it; otherwise that token is handled as a setter.
    const auto selector = [&](std::string_view key) -> std::optional<std::string_view> {
        if (tokens.size() > 1 && tokens[1].starts_with(key)) {
            next = 2;
            return tokens[1].substr(key.size());
        }
        return std::nullopt;
    };
    const std::string entry(tokens[0]);
    Script script = [&] {
        if (const auto t = selector("on_text=")) return fake.on_text(entry, text(*t));
        if (const auto d = selector("on_device=")) return fake.on_device(entry, number<std::uint8_t>(*d));
        return fake.on(entry);
    }();
    for (; next < tokens.size(); ++next) {
        // Splits at the first equals sign, so text=a=b sets the text a=b.
        const std::size_t equals = tokens[next].find('=');
        apply_setter(script, tokens[next].substr(0, equals),
                     equals == std::string_view::npos ? std::string_view() : tokens[next].substr(equals + 1),
                     equals != std::string_view::npos);
    }
}

}  // namespace

// Lines are applied in order, and nothing here rolls back the earlier ones when a later line
// throws.
void apply_script(Library library, std::string_view script) {
    const Fake fake(library);
    std::size_t number = 0;
    for (std::string_view line : split(script, '\n')) {
        ++number;
        line = line.substr(0, line.find('#'));
        if (line.ends_with('\r')) line.remove_suffix(1);
        try {
            apply_line(fake, line);
        } catch (const std::invalid_argument& error) {
            throw std::invalid_argument("line " + std::to_string(number) + ": " + error.what());
        }
    }
}

namespace detail {

// An unset or empty variable leaves the scripts alone.
void apply_environment_script(Library library) noexcept {
    const char* path = std::getenv(kScriptVariable);
    if (path == nullptr || *path == '\0') return;
    // A script that cannot be applied would make every answer wrong without
    // a word: stop the process, saying why.
    try {
        // Binary mode hands over the bytes unchanged; apply_script drops the carriage return of
        // CRLF lines itself.
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::invalid_argument("cannot be read");
        apply_script(library, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fakegen: %s=%s: %s\n", kScriptVariable, path, error.what());
        std::abort();
    }
}

}  // namespace detail
}  // namespace fakegen
