// How the plug-in reads a host string it is given, and writes one it gives back.
#ifndef KX_PLUGIN_HOST_TEXT_HPP
#define KX_PLUGIN_HOST_TEXT_HPP

#include <cstddef>
#include <string_view>

#include "kxplatform.h"

namespace kx::plugin {

// Every unit of the string, by its length: a NUL inside it is one of them,
// not its end. No designation or number contains one, so each reader refuses
// a text that holds one (RadixConvert as a character that is no digit), and
// nothing after it can be dropped unseen. A kx_wstr other than NULL points at
// its first unit (kxplatform.h), so only the length is asked for.
inline std::u16string_view host_text(kx_wstr s) noexcept {
    if (s == nullptr) return {};
    return {s, kx_wstr_length(s)};
}

// Gives the host count units in *s: written into the host's string itself
// when it holds the only reference and has room for them (a host that reuses
// its request then costs no allocation), else as a new string in place of it
// (kx_wstr_assign). 0, or -1 when memory runs out (*s unchanged).
inline int give_host_text(kx_wstr* s, const char16_t* units, std::size_t count) noexcept {
    if (count != 0 && kx_wstr_overwrite(*s, units, count) == 0) return 0;
    return kx_wstr_assign(s, units, count);
}

}  // namespace kx::plugin

#endif  // KX_PLUGIN_HOST_TEXT_HPP
