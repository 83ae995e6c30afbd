// The host framework's module registration: a process-wide count of
// registrations per module name.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "c_boundary.hpp"
#include "kxplatform.h"
#include "never_destroyed.hpp"

namespace kx::platform {
namespace {

// Counts let a module registered several times stay registered until it has been unregistered as
// often. The three C functions turn away null and empty names before locking, then work on the one
// shared map. An entry exists only while its count is above zero, so finding the name is enough to
// answer the query.
struct Registrations {
    std::mutex mutex;
    // The transparent std::less<> lets find() take a string_view, so lookups build no std::string
    // and allocate nothing.
    std::map<std::string, std::size_t, std::less<>> counts;
};

Registrations& registrations() noexcept {
    static NeverDestroyed<Registrations> instance;
    return instance.get();
}

bool is_name(const char* module_name) noexcept { return module_name != nullptr && *module_name != '\0'; }

}  // namespace
}  // namespace kx::platform

extern "C" {

int kx_framework_register(const char* module_name) {
    if (!kx::platform::is_name(module_name)) return -1;
    return kx::platform::guarded(-1, [&] {
        kx::platform::Registrations& r = kx::platform::registrations();
        const std::lock_guard lock(r.mutex);
        // A new name starts at 0 and becomes 1; a repeated one goes from 1 to 2.
        ++r.counts.try_emplace(module_name, 0).first->second;
        return 0;
    });
}

void kx_framework_unregister(const char* module_name) {
    if (!kx::platform::is_name(module_name)) return;
    kx::platform::Registrations& r = kx::platform::registrations();
    const std::lock_guard lock(r.mutex);
    const auto found = r.counts.find(std::string_view{module_name});
    // Unknown names are ignored. After two registrations the count goes from 2 to 1, then to 0,
    // which erases the entry, so it cannot wrap below zero.
    if (found != r.counts.end() && --found->second == 0) r.counts.erase(found);
}

int kx_framework_is_registered(const char* module_name) {
    if (!kx::platform::is_name(module_name)) return 0;
    kx::platform::Registrations& r = kx::platform::registrations();
    const std::lock_guard lock(r.mutex);
    return r.counts.find(std::string_view{module_name}) != r.counts.end() ? 1 : 0;
}

}  // extern "C"
