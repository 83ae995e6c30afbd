#include "registry_selection.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "c_boundary.hpp"
#include "kxplatform.h"
#include "never_destroyed.hpp"
#include "reg_parser.hpp"

namespace kx::platform {
namespace {

constexpr const char* kEnvironmentVariable = "KX_REGISTRY";
constexpr const char* kDefaultFileName = "kxcpu.reg";

struct Selection {
    std::mutex mutex;
    std::shared_ptr<const RegistryStore> store;  // null until chosen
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
void choose(Selection& s, std::shared_ptr<const RegistryStore> store, std::string_view source) {
    auto name = s.source_names.find(source);
    if (name == s.source_names.end()) name = s.source_names.emplace(source).first;
    s.source = name->c_str();
    s.store = std::move(store);
}

void choose(std::shared_ptr<const RegistryStore> store, std::string_view source) {
    Selection& s = selection();
    const std::lock_guard lock(s.mutex);
    choose(s, std::move(store), source);
}

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// The whole file; nothing if it cannot be opened or read (a directory, say).
std::optional<std::string> read_file(const char* path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) return std::nullopt;
    std::string contents;
    char chunk[16384];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) contents.append(chunk, n);
    if (std::ferror(file.get())) return std::nullopt;
    return contents;
}

std::shared_ptr<const RegistryStore> parse(std::string_view text) {
    return std::make_shared<const RegistryStore>(parse_reg_text(text));
}

// The directory of the file this library was loaded from.
std::string library_directory() {
    static const char anchor = 0;
    Dl_info info{};
    if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return ".";
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string default_registry_path() {
    const char* named = std::getenv(kEnvironmentVariable);
    if (named != nullptr && *named != '\0') return named;
    return library_directory() + "/" + kDefaultFileName;
}

}  // namespace

std::shared_ptr<const RegistryStore> current_registry() {
    Selection& s = selection();
    const std::lock_guard lock(s.mutex);
    if (!s.store) {
        // A default file that is missing is an empty registry.
        const std::string path = default_registry_path();
        choose(s, parse(read_file(path.c_str()).value_or(std::string{})), path);
    }
    return s.store;
}

}  // namespace kx::platform

extern "C" {

int kx_registry_use_file(const char* path) {
    if (path == nullptr || *path == '\0') return -1;
    return kx::platform::guarded(-1, [&] {
        const auto contents = kx::platform::read_file(path);
        if (!contents) return -1;
        kx::platform::choose(kx::platform::parse(*contents), path);
        return 0;
    });
}

int kx_registry_use_text(const char* reg_text) {
    if (reg_text == nullptr) return -1;
    return kx::platform::guarded(-1, [&] {
        kx::platform::choose(kx::platform::parse(reg_text), "");
        return 0;
    });
}

const char* kx_registry_source(void) {
    kx::platform::Selection& s = kx::platform::selection();
    const std::lock_guard lock(s.mutex);
    return s.source;
}

}  // extern "C"
