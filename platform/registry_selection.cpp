#include "registry_selection.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "c_boundary.hpp"
#include "environment.hpp"
#include "kxplatform.h"
#include "machine_registry.hpp"
#include "never_destroyed.hpp"
#include "reg_parser.hpp"
#include "registry_files.hpp"

namespace kx::platform {
namespace {

constexpr const char* kEnvironmentVariable = "KX_REGISTRY";

struct Selection {
    std::mutex mutex;
    int kind = KX_REGISTRY_UNCHOSEN;
    std::shared_ptr<const RegistryStore> store;  // null until chosen, and for the machine's registry
    const char* source = nullptr;
    // Every source name ever chosen, so that a name kx_registry_source
    // answered stays valid after the host switches.
    std::set<std::string, std::less<>> source_names;
};

Selection& selection() noexcept {
    static NeverDestroyed<Selection> instance;
    return instance.get();
}

// Called with the selection's mutex held.
void choose(Selection& s, int kind, std::shared_ptr<const RegistryStore> store, std::string_view source) {
    auto name = s.source_names.find(source);
    if (name == s.source_names.end()) name = s.source_names.emplace(source).first;
    s.source = name->c_str();
    s.kind = kind;
    s.store = std::move(store);
}

void choose(int kind, std::shared_ptr<const RegistryStore> store, std::string_view source) {
    Selection& s = selection();
    const std::lock_guard lock(s.mutex);
    choose(s, kind, std::move(store), source);
}

std::shared_ptr<const RegistryStore> parse(std::string_view text) {
    return std::make_shared<const RegistryStore>(parse_reg_text(text));
}

// The file KX_REGISTRY names, else the system's default file; nothing when
// the machine's registry is the default.
std::optional<std::string> default_registry_file() {
    if (std::optional<std::string> named = environment::variable(kEnvironmentVariable)) return named;
    return machine_registry::default_file();
}

}  // namespace

std::shared_ptr<const RegistryStore> current_registry() {
    Selection& s = selection();
    const std::lock_guard lock(s.mutex);
    if (s.kind == KX_REGISTRY_UNCHOSEN) {
        if (const std::optional<std::string> path = default_registry_file()) {
            // A default file that is missing is an empty registry.
            choose(s, KX_REGISTRY_FILE, read_registry_files(*path, read_registry_file(*path).value_or(std::string{})),
                   *path);
        } else {
            choose(s, KX_REGISTRY_MACHINE, nullptr, machine_registry::description());
        }
    }
    return s.store;
}

}  // namespace kx::platform

extern "C" {

int kx_registry_use_file(const char* path) {
    if (path == nullptr || *path == '\0') return -1;
    return kx::platform::guarded(-1, [&] {
        const auto contents = kx::platform::read_registry_file(path);
        if (!contents) return -1;
        kx::platform::choose(KX_REGISTRY_FILE, kx::platform::read_registry_files(path, *contents), path);
        return 0;
    });
}

int kx_registry_use_text(const char* reg_text) {
    if (reg_text == nullptr) return -1;
    return kx::platform::guarded(-1, [&] {
        kx::platform::choose(KX_REGISTRY_TEXT, kx::platform::parse(reg_text), "");
        return 0;
    });
}

const char* kx_registry_source(void) {
    kx::platform::Selection& s = kx::platform::selection();
    const std::lock_guard lock(s.mutex);
    return s.source;
}

size_t kx_registry_skipped_lines(kx_reg_skipped_line* lines, size_t capacity) {
    kx::platform::Selection& s = kx::platform::selection();
    const std::lock_guard lock(s.mutex);
    if (s.store == nullptr) return 0;
    const auto& kept = s.store->skipped();
    for (std::size_t i = 0; lines != nullptr && i < capacity && i < kept.size(); ++i)
        lines[i] = {kept[i].line, kept[i].reason};
    return s.store->skipped_count();
}

const char* kx_registry_skipped_line_file(size_t index) {
    kx::platform::Selection& s = kx::platform::selection();
    const std::lock_guard lock(s.mutex);
    if (s.store == nullptr || index >= s.store->skipped().size()) return nullptr;
    return s.store->file_name(s.store->skipped()[index].file);
}

int kx_registry_kind(void) {
    kx::platform::Selection& s = kx::platform::selection();
    const std::lock_guard lock(s.mutex);
    return s.kind;
}

}  // extern "C"
