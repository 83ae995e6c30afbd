#include "registry_report.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "exit_status.hpp"
#include "kxplatform.hpp"
#include "utf8_path.hpp"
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
    return utf8_from_path(path_from_utf8(text).lexically_normal());
}

std::string quoted(std::u16string_view text) { return "\"" + utf16_to_utf8(text) + "\""; }

// Loads the library from the path exactly as the plug-in forms it.
void try_load(GeneratorEntry& entry, const std::u16string& formed_path) {
    if (kx::Module(kx_module_load(formed_path.c_str()))) {
        entry.loads = true;
        return;
    }
    const std::string why = kx_module_last_error();
    entry.problem = !path_exists(entry.path) ? "the file " + entry.path + " does not exist"
                                             : "the file " + entry.path + " cannot be loaded: " + why;
}

bool readable(const std::string& file) { return std::ifstream(path_from_utf8(file)).good(); }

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
    report.kind = kx_registry_kind();
    report.source_readable = report.kind != KX_REGISTRY_FILE || readable(report.source);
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
        const std::u16string formed_path = *install + u"CodeGenerator\\" + *name;
        entry.path = as_path(utf16_to_utf8(formed_path));
        try_load(entry, formed_path);
    }
    return report;
}

void require_generator(const RegistryReport& report, GeneratorKind kind) {
    const GeneratorEntry& entry = report.generators[static_cast<std::size_t>(kind)];
    if (entry.loads) return;
    const std::string kFix =
        report.kind == KX_REGISTRY_MACHINE
            ? std::string("Register the generator: import the kxcpu.reg of the installed folder with `reg import "
                          "kxcpu.reg ") + (sizeof(void*) == 4 ? "/reg:32" : "/reg:64") +
                  "` as an administrator, or name a registry file with --registry FILE or KX_REGISTRY"
            : "Build the project (it writes kxcpu.reg and CodeGenerator/" KXCPU_GENERATOR_FILE_NAME
              " beside the plug-in), or name a registry file that names an installed generator with "
              "--registry FILE or KX_REGISTRY";
    if (report.kind == KX_REGISTRY_FILE && !report.source_readable) {
        const char* named = std::getenv("KX_REGISTRY");
        const std::string how = named != nullptr && *named != '\0' ? "named by KX_REGISTRY"
                                                                    : "the default, beside libkxplatform.so";
        throw SetupError("the registry file " + report.source + " (" + how + ") was not found. " +
                         std::string(kFix));
    }
    const std::string where = report.kind == KX_REGISTRY_MACHINE ? "the registry " + report.source
                              : report.source.empty()            ? "the in-memory registry"
                                                                 : "the registry file " + report.source;
    throw SetupError("the " + std::string(entry.key->label) + " code generator library, which the CPU type selects, "
                     "cannot be used: " + entry.problem + " (in " + where + "). " + std::string(kFix));
}

}  // namespace kxcli
