#include "registry_report.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "exit_status.hpp"
#include "generator/registry_value.hpp"
#include "kxplatform.hpp"
#include "wide_text.hpp"

namespace kxcli {
namespace {

using kx::generator::LibraryLocation;
using kx::generator::ValueProblem;
using kx::generator::ValueReading;

// The loader takes '\\' as '/'; "lib/\\CodeGenerator" is shown as lib/CodeGenerator.
std::string as_path(std::string text) {
    std::ranges::replace(text, '\\', '/');
    return std::filesystem::path(text).lexically_normal().string();
}

std::string quoted(std::u16string_view text) { return "\"" + utf16_to_utf8(text) + "\""; }

// Why a value that discovery needs was not read, in words.
std::string value_problem(const ValueReading& reading, std::u16string_view key,
                          std::u16string_view value) {
    const std::string named = "the value " + quoted(value) + " of key " + quoted(key);
    switch (reading.problem) {
    case ValueProblem::MissingKey: return "the key " + quoted(key) + " is missing";
    case ValueProblem::MissingValue: return named + " is missing";
    case ValueProblem::TooLong:
        return named + " is longer than the " + std::to_string(kx::generator::kFixedBufferCharacters) +
               " characters the plug-in reads; install the libraries under a shorter path and name it there";
    case ValueProblem::Unreadable: return named + " cannot be read (the registry failed; out of memory?)";
    case ValueProblem::None: break;
    }
    return {};
}

// Why discovery stopped at this block, in words; empty when it did not.
std::string location_problem(const LibraryLocation& location, const GeneratorKey& key) {
    if (!location.install_path.read())
        return value_problem(location.install_path, kCurrentVersionKey, kInstallPathValue);
    if (!location.name->read()) return value_problem(*location.name, key.key, kGeneratorNameValue);
    return {};
}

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
    // Shown whatever its length; discovery below reads it as the plug-in does.
    const ValueReading install = kx::generator::read_machine_value(
        kCurrentVersionKey.data(), kInstallPathValue.data(), kx::generator::ValueRead::SizedBuffer);
    // The platform picks its default file on first use: ask after reading.
    const char* source = kx_registry_source();
    report.source = source != nullptr ? source : "";
    report.source_readable = !report.source.empty() && access(report.source.c_str(), R_OK) == 0;
    if (install.read()) report.install_path = utf16_to_utf8(install.text);

    // The plug-in's discovery: each block reads its values with the plug-in's
    // own rule, and a value it cannot read ends the discovery.
    std::string stopped;  // why, for the blocks after it
    for (std::size_t i = 0; i < kGeneratorKeys.size(); ++i) {
        GeneratorEntry& entry = report.generators[i];
        entry.key = &kGeneratorKeys[i];
        if (!stopped.empty()) {
            entry.problem = "not read: discovery stopped before it: " + stopped;
            continue;
        }
        const LibraryLocation location = kx::generator::locate_library(entry.key->kind);
        entry.read = location.name.has_value();
        if (!location.found()) {
            stopped = location_problem(location, *entry.key);
            entry.problem = entry.read ? stopped : "not read: " + stopped;
            continue;
        }
        entry.name = utf16_to_utf8(location.name->text);
        entry.path = as_path(utf16_to_utf8(location.path()));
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
