// dlopen, with the path in UTF-8 and '\\' taken as '/'.
#include "dynamic_library.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <string>

#include "utf.hpp"

namespace kx::platform::dynamic_library {
namespace {

// The UTF-8 file name; nothing for a path with a lone surrogate, which names
// no file faithfully.
std::optional<std::string> file_name(std::u16string_view path) {
    std::string name;
    char encoded[4];
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t start = i;
        const char32_t c = utf::next_from_utf16(path, i);
        if (c == utf::kReplacement && path[start] != u'\uFFFD') return std::nullopt;
        if (c == u'\\') {
            name += '/';
        } else {
            name.append(encoded, utf::encode_utf8(c, encoded));
        }
    }
    return name;
}

void tell(std::span<char> why, const char* reason) noexcept {
    std::snprintf(why.data(), why.size(), "%s", reason != nullptr ? reason : "unknown reason");
}

}  // namespace

void* open(std::u16string_view path, std::span<char> why) {
    const auto name = file_name(path);
    if (!name) {
        tell(why, "library path is not valid UTF-16");
        return nullptr;
    }
    // A module is the handle dlopen gives: loading a library twice gives the
    // same module, and each load is freed once.
    void* library = dlopen(name->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) tell(why, dlerror());
    return library;
}

void* symbol(void* library, const char* name, std::span<char> why) noexcept {
    dlerror();
    void* found = dlsym(library, name);
    if (found == nullptr) tell(why, dlerror());
    return found;
}

void close(void* library) noexcept { dlclose(library); }

}  // namespace kx::platform::dynamic_library
