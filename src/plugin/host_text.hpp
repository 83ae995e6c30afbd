// How the plug-in reads a host string it is given.
#ifndef KX_PLUGIN_HOST_TEXT_HPP
#define KX_PLUGIN_HOST_TEXT_HPP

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

}  // namespace kx::plugin

#endif  // KX_PLUGIN_HOST_TEXT_HPP
