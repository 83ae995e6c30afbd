#include "interned_text.hpp"

#include <mutex>
#include <set>
#include <string>

#include "never_destroyed.hpp"

namespace kx::platform {
namespace {

struct Texts {
    std::mutex mutex;
    std::set<std::string, std::less<>> kept;
};

}  // namespace

const char* interned_text(std::string_view text) {
    static NeverDestroyed<Texts> texts;
    Texts& t = texts.get();
    const std::lock_guard lock(t.mutex);
    auto found = t.kept.find(text);
    if (found == t.kept.end()) found = t.kept.emplace(text).first;
    return found->c_str();
}

}  // namespace kx::platform
