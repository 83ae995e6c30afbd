#include "registry_report.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "exit_status.hpp"
#include "kxplatform.hpp"
#include "wide_text.hpp"

namespace kxcli {
namespace {

struct KeyCloser {
    void operator()(kx_reg_key_* key) const noexcept { kx_reg_close_key(key); }
};

// A string value under HKEY_LOCAL_MACHINE up to its NUL; nullopt when the key
// or the value is missing.
std::optional<std::u16string> machine_value(std::u16string_view subkey, std::u16string_view name) {
    kx_reg_key raw = nullptr;
    if (kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, subkey.data(), &raw) != KX_REG_OK) return std::nullopt;
    const std::unique_ptr<kx_reg_key_, KeyCloser> key(raw);
    std::uint32_t type = 0;
    std::uint32_t bytes = 0;
    if (kx_reg_query_value(key.get(), name.data(), &type, nullptr, &bytes) != KX_REG_OK) return std::nullopt;
    std::vector<char16_t> units(bytes / 2 + 1, u'\0');
    if (kx_reg_query_value(key.get(), name.data(), &type, units.data(), &bytes) != KX_REG_OK)
        return std::nullopt;
    return std::u16string(units.data()); // up to the first NUL
}

// The loader takes '\\' as '/'; "lib/\\CodeGenerator" is shown as lib/CodeGenerator.
std::string as_path(std::string text) {
    std::ranges::replace(text, '\\', '/');
    return std::filesystem::path(text).lexically_normal().string();
}

std::string quoted(std::u16string_view text) { return (std::string(1, '"') += utf16_to_utf8(text)) += '"'; }

void try_load(GeneratorEntry& entry) {
    void* handle = dlopen(entry.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
        entry.loads = true;
        dlclose(handle);
        return;
    }
    const char* why = dlerror();
    entry.problem = access(entry.path.c_str(), F_OK) != 0
                        ? "the file " + entry.path + " does not exist"
                        : "the file " + entry.path + " cannot be loaded: " + (why ? why : "unknown reason");
}

}  // namespace

void select_registry(const std::string& file) {
    if (file.empty()) return;
    if (kx_registry_use_file(file.c_str()) != 0)
        throw SetupError("the registry file " + file + " cannot be read; check the path given to --registry");
}

RegistryReport read_registry_report() {
    RegistryReport report;
    const std::optional<std::u16string> install = machine_value(kCurrentVersionKey, kInstallPathValue);
    // The platform picks its default file on first use: ask after reading.
    const char* source = kx_registry_source();
    report.source = source != nullptr ? source : "";
    report.source_readable = !report.source.empty() && access(report.source.c_str(), R_OK) == 0;
    if (install) report.install_path = utf16_to_utf8(*install);

    // Like the plug-in: a registry value that is missing ends the discovery.
    bool discovering = install.has_value();
    for (std::size_t i = 0; i < kGeneratorKeys.size(); ++i) {
        GeneratorEntry& entry = report.generators[i];
        entry.key = &kGeneratorKeys[i];
        if (!discovering) {
            entry.problem = install ? "not read: discovery stopped at a missing registry value before it"
                                    : "not read: the value " + quoted(kInstallPathValue) + " of key " +
                                          quoted(kCurrentVersionKey) + " is missing";
            continue;
        }
        entry.read = true;
        const std::optional<std::u16string> name = machine_value(entry.key->key, kGeneratorNameValue);
        if (!name) {
            entry.problem = "the value " + quoted(kGeneratorNameValue) + " of key " + quoted(entry.key->key) +
                            " is missing";
            discovering = false;
            continue;
        }
        entry.name = utf16_to_utf8(*name);
        entry.path = as_path(*report.install_path + "CodeGenerator\\" + *entry.name);
        try_load(entry);
    }
    return report;
}

void require_generator(const RegistryReport& report, GeneratorKind kind) {
    const GeneratorEntry& entry = report.generators[static_cast<std::size_t>(kind)];
    if (entry.loads) return;
    constexpr std::string_view kFix =
        "Build the project (it writes <build>/lib/kxcpu.reg and <build>/lib/CodeGenerator/libkxcodegen.so), "
        "or name a registry file that names an installed generator with --registry FILE or KX_REGISTRY";
    if (!report.source.empty() && !report.source_readable) {
        const char* named = std::getenv("KX_REGISTRY");
        const std::string how = named != nullptr && *named != '\0' ? "named by KX_REGISTRY"
                                                                    : "the default, beside libkxplatform.so";
        throw SetupError("the registry file " + report.source + " (" + how + ") was not found. " +
                         std::string(kFix));
    }
    const std::string where = report.source.empty() ? "the in-memory registry" : "the registry file " + report.source;
    throw SetupError("the " + std::string(entry.key->label) + " code generator library, which the CPU type selects, "
                     "cannot be used: " + entry.problem + " (in " + where + "). " + std::string(kFix));
}

}  // namespace kxcli
