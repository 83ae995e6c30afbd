// Fuzzes the .reg parser through the registry C API: the input is a registry
// file (read as a file when it starts with the UTF-16LE byte order mark,
// else as text up to its first NUL; the bytes after that NUL are more key
// paths to open). Every key its section lines name, and every value its
// value lines name, is asked for, and the answers must agree with each other:
// a size query and a read of exactly that size, a buffer one byte short, a
// key opened in steps or in another case, a handle closed twice.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_files.hpp"
#include "kxplatform.h"
#include "kxplatform.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// UTF-8 bytes as UTF-16 units, one unit per byte: paths and names that are
// ASCII come out right, and any other byte is some unit to try.
std::u16string units_of(std::string_view text) { return {text.begin(), text.end()}; }

// The paths of the section lines ([root\path]) and the names of the value
// lines ("name"=): candidates to ask for, found without the parser's rules.
struct Names {
    std::vector<std::u16string> keys;
    std::vector<std::u16string> values;
};

Names names_in(std::string_view text) {
    Names names;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.starts_with('[')) {
            const std::size_t separator = line.find('\\');
            const std::size_t close = line.rfind(']');
            if (separator != std::string_view::npos && close != std::string_view::npos && close > separator)
                names.keys.push_back(units_of(line.substr(separator + 1, close - separator - 1)));
        } else if (line.starts_with('"')) {
            const std::size_t quote = line.find('"', 1);
            if (quote != std::string_view::npos) names.values.push_back(units_of(line.substr(1, quote - 1)));
        } else if (line.starts_with('@')) {
            names.values.emplace_back();
        }
        if (names.keys.size() + names.values.size() > 64) break;
    }
    return names;
}

std::u16string upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

// The answers for a value must agree with each other.
void check_value(kx_reg_key key, const std::u16string& name) {
    std::uint32_t type = 0, size = 0;
    const long sized = kx_reg_query_value(key, name.c_str(), &type, nullptr, &size);
    if (sized != KX_REG_OK) {
        require(sized == KX_REG_NOT_FOUND);
        return;
    }
    std::vector<unsigned char> data(size + 1, 0xA5);
    std::uint32_t read_type = 0, bytes = size;
    require(kx_reg_query_value(key, name.c_str(), &read_type, data.data(), &bytes) == KX_REG_OK);
    require(bytes == size && read_type == type && data[size] == 0xA5);
    if (size > 0) {
        std::vector<unsigned char> untouched(size, 0x5A);
        bytes = size - 1;
        require(kx_reg_query_value(key, name.c_str(), nullptr, untouched.data(), &bytes) == KX_REG_MORE_DATA);
        require(bytes == size);
        require(std::all_of(untouched.begin(), untouched.end(), [](unsigned char c) { return c == 0x5A; }));
    }
}

// Opens the path whole, in upper case and in two steps: the three agree.
void check_key(const std::u16string& path, const std::vector<std::u16string>& values) {
    kx_reg_key key = nullptr;
    const long opened = kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, path.c_str(), &key);
    require(opened == KX_REG_OK || opened == KX_REG_NOT_FOUND || opened == KX_REG_BAD_PATHNAME);
    require((opened == KX_REG_OK) == (key != nullptr));

    kx_reg_key upper_key = nullptr;
    const long upper_opened = kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, upper(path).c_str(), &upper_key);
    if (upper_key != nullptr) require(kx_reg_close_key(upper_key) == KX_REG_OK);

    const std::size_t split = path.find(u'\\');
    if (split != std::u16string::npos && split > 0) {
        kx_reg_key first = nullptr;
        if (kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, path.substr(0, split).c_str(), &first) == KX_REG_OK) {
            const kx::RegKey owned(first);
            kx_reg_key rest = nullptr;
            const long in_steps = kx_reg_open_key(first, path.substr(split + 1).c_str(), &rest);
            if (rest != nullptr) require(kx_reg_close_key(rest) == KX_REG_OK);
            // A rest that starts with a backslash is refused after the first step.
            if (path.size() > split + 1 && path[split + 1] != u'\\') require(in_steps == opened);
        } else {
            require(opened != KX_REG_OK);
        }
    }
    if (key == nullptr) return;
    for (const std::u16string& name : values) check_value(key, name);
    require(kx_reg_close_key(key) == KX_REG_OK);
    require(kx_reg_close_key(key) == KX_REG_INVALID_HANDLE);
    // Keys compare without regard to ASCII case, as the Windows registry's.
    bool ascii = true;
    for (const char16_t c : path) ascii &= c < 0x80;
    if (ascii) require(upper_opened == opened);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kx::fuzz::ScratchFile file(".reg");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.starts_with("\xFF\xFE")) {
        file.write(data, size);
        require(kx_registry_use_file(file.name().c_str()) == 0);
        // The paths and names are not looked for in UTF-16: the parser alone is fuzzed.
        check_key(u"", {u""});
        return 0;
    }
    const std::size_t nul = std::min(input.find('\0'), input.size());
    const std::string text(input.substr(0, nul));
    require(kx_registry_use_text(text.c_str()) == 0);

    Names names = names_in(text);
    std::string_view rest = input.substr(std::min(nul + 1, input.size()));
    while (!rest.empty() && names.keys.size() < 80) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        names.keys.push_back(units_of(rest.substr(0, end)));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    names.keys.emplace_back();  // the root itself
    for (const std::u16string& key : names.keys) check_key(key, names.values);
    return 0;
}
