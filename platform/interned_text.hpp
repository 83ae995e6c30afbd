// Texts kept for the life of the process, one copy of each: the names the
// C API hands out for diagnostics stay valid whatever the host does later.
#ifndef KXPLATFORM_INTERNED_TEXT_HPP
#define KXPLATFORM_INTERNED_TEXT_HPP

#include <string_view>

namespace kx::platform {

// Thread-safe. Throws only std::bad_alloc.
const char* interned_text(std::string_view text);

}  // namespace kx::platform

#endif  // KXPLATFORM_INTERNED_TEXT_HPP
