// Dynamic loading by path, with an observer that sees every symbol lookup
// (tests use it to count how often a library is asked for an entry point).
#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "c_boundary.hpp"
#include "kxplatform.h"
#include "never_destroyed.hpp"
#include "utf.hpp"

namespace kx::platform {
namespace {

struct Observer {
    // Recursive: an observer may itself look up symbols or change the observer.
    std::recursive_mutex mutex;
    kx_symbol_observer function = nullptr;
    void* context = nullptr;
};

Observer& observer() noexcept {
    static NeverDestroyed<Observer> instance;
    return instance.get();
}

// Fixed size, so that keeping it costs nothing at thread exit.
thread_local char last_error[512];

void set_last_error(const char* what, const char* detail) noexcept {
    std::snprintf(last_error, sizeof last_error, "%s%s", what, detail == nullptr ? "" : detail);
}

// The UTF-8 file name with '\\' taken as '/'; nothing for a path with a lone
// surrogate, which names no file faithfully.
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

kx_module load(const char16_t* path) {
    if (path == nullptr || *path == u'\0') {
        set_last_error("empty library path", nullptr);
        return nullptr;
    }
    const auto name = file_name(path);
    if (!name) {
        set_last_error("library path is not valid UTF-16", nullptr);
        return nullptr;
    }
    // A module is the handle dlopen gives: loading a library twice gives the
    // same module, and each load is freed once.
    void* handle = dlopen(name->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) set_last_error("", dlerror());
    return static_cast<kx_module>(handle);
}

void notify(kx_module m, const char* name) noexcept {
    Observer& o = observer();
    const std::lock_guard lock(o.mutex);
    if (o.function == nullptr) return;
    try {
        o.function(m, name, o.context);
    } catch (...) {
        // An observer written in C++ must not take the lookup down with it.
    }
}

}  // namespace
}  // namespace kx::platform

extern "C" {

kx_module kx_module_load(const char16_t* path) {
    return kx::platform::guarded<kx_module>(nullptr, [&] { return kx::platform::load(path); });
}

void* kx_module_symbol(kx_module m, const char* name) {
    if (name == nullptr) return nullptr;
    kx::platform::notify(m, name);
    if (m == nullptr) return nullptr;
    dlerror();
    void* symbol = dlsym(m, name);
    if (symbol == nullptr) kx::platform::set_last_error("", dlerror());
    return symbol;
}

void kx_module_free(kx_module m) {
    if (m != nullptr) dlclose(m);
}

void kx_module_observe(kx_symbol_observer observer, void* context) {
    kx::platform::Observer& o = kx::platform::observer();
    const std::lock_guard lock(o.mutex);
    o.function = observer;
    o.context = context;
}

const char* kx_module_last_error(void) {
    return kx::platform::last_error;
}

}  // extern "C"
