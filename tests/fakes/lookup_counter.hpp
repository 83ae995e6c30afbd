// Counts the loader's symbol lookups (kx_module_symbol) while it lives, by
// name and by module: how often a code generator library is asked for an
// entry point. The loader has one observer per process: one counter at a
// time.
#ifndef KX_TESTS_FAKES_LOOKUP_COUNTER_HPP
#define KX_TESTS_FAKES_LOOKUP_COUNTER_HPP

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kxplatform.h"

namespace fakegen {

class LookupCounter {
public:
    LookupCounter() { kx_module_observe(&LookupCounter::observe, this); }
    ~LookupCounter() { kx_module_observe(nullptr, nullptr); }
    LookupCounter(const LookupCounter&) = delete;
    LookupCounter& operator=(const LookupCounter&) = delete;

    // Lookups of this name.
    std::size_t count(std::string_view name) const {
        const std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& lookup : lookups_) n += lookup.second == name;
        return n;
    }
    // The modules this name was looked up in.
    std::set<kx_module> modules(std::string_view name) const {
        const std::lock_guard lock(mutex_);
        std::set<kx_module> found;
        for (const auto& lookup : lookups_) {
            if (lookup.second == name) found.insert(lookup.first);
        }
        return found;
    }
    std::size_t total() const {
        const std::lock_guard lock(mutex_);
        return lookups_.size();
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        lookups_.clear();
    }

private:
    static void observe(kx_module module, const char* name, void* context) {
        auto* self = static_cast<LookupCounter*>(context);
        const std::lock_guard lock(self->mutex_);
        self->lookups_.emplace_back(module, name);
    }

    mutable std::mutex mutex_;
    std::vector<std::pair<kx_module, std::string>> lookups_;
};

}  // namespace fakegen

#endif  // KX_TESTS_FAKES_LOOKUP_COUNTER_HPP
