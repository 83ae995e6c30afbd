// Dynamic loading by path, with an observer that sees every symbol lookup
// (tests use it to count how often a library is asked for an entry point).
#include <cstdio>
#include <mutex>

#include "dynamic_library.hpp"
#include "kxplatform.h"
#include "never_destroyed.hpp"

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
    if (path == nullptr || *path == u'\0') {
        std::snprintf(kx::platform::last_error, sizeof kx::platform::last_error, "empty library path");
        return nullptr;
    }
    try {
        return static_cast<kx_module>(kx::platform::dynamic_library::open(path, kx::platform::last_error));
    } catch (...) {
        std::snprintf(kx::platform::last_error, sizeof kx::platform::last_error, "out of memory");
        return nullptr;
    }
}

void* kx_module_symbol(kx_module m, const char* name) {
    if (name == nullptr) return nullptr;
    kx::platform::notify(m, name);
    if (m == nullptr) return nullptr;
    return kx::platform::dynamic_library::symbol(m, name, kx::platform::last_error);
}

void kx_module_free(kx_module m) {
    if (m != nullptr) kx::platform::dynamic_library::close(m);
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
