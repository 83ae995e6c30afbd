#include "text/wide_text.hpp"

#include <algorithm>
#include <new>

#include "kxplatform.hpp"

namespace kxcli {

void assign_utf8(std::string& out, kx_wstr s) {
    // ASCII, as nearly every text the plug-in gives is, unit by unit.
    const char16_t* units = kx_wstr_units(s);
    const std::size_t length = kx_wstr_length(s);
    char16_t bits = 0;
    for (std::size_t i = 0; i < length; ++i) bits |= units[i];
    if (bits < 0x80) {
        out.resize(length);
        for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>(units[i]);
        return;
    }
    // One pass when the text fits what out already holds, two otherwise.
    // data() has room for size() + 1 bytes, the NUL included.
    out.resize(std::max<std::size_t>(out.capacity(), 15));
    std::size_t needed = kx_wstr_to_utf8(s, out.data(), out.size() + 1);
    if (needed > out.size()) {
        out.resize(needed);
        needed = kx_wstr_to_utf8(s, out.data(), out.size() + 1);
    }
    out.resize(needed);
}

std::string utf16_to_utf8(std::u16string_view units) {
    const kx::WString wide = kx::WString::from_utf16(units);
    if (wide.empty() && !units.empty()) throw std::bad_alloc();
    std::string out;
    assign_utf8(out, wide.get());
    return out;
}

std::u16string utf8_to_utf16(const std::string& text) {
    const kx::WString wide = kx::WString::from_utf8(text.c_str());
    if (wide.empty() && !text.empty()) throw std::bad_alloc();
    return std::u16string(wide.view());
}

}  // namespace kxcli
