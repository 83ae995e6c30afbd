#include "setup/registry_report.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>

#include "environment.hpp"
#include "exit_status.hpp"
#include "input/file_contents.hpp"
#include "setup/loader_errors.hpp"
#include "bridge/registry_value.hpp"
#include "kxplatform.hpp"
#include "commands/registry_file.hpp"
#include "system/system.hpp"
#include "text/utf8_path.hpp"
#include "text/wide_text.hpp"

namespace kxcli {
namespace {

using kx::bridge::LibraryLocation;
using kx::bridge::ValueProblem;
using kx::bridge::ValueReading;

// The loader takes '\\' as '/'; "lib/\\CodeGenerator" is shown as lib/CodeGenerator.
std::string as_path(std::string text) {
    std::ranges::replace(text, '\\', '/');
    return utf8_from_path(path_from_utf8(text).lexically_normal());
}

std::string quoted(std::u16string_view text) { return (std::string(1, '"') += utf16_to_utf8(text)) += '"'; }

// A key missing from the machine's registry may have been imported into the
// other view of 64-bit Windows.
std::string missing_key(std::u16string_view key, bool machine) {
    std::string text = "the key " + quoted(key) + " is missing";
    if (const std::optional<std::string> view = machine ? system::registry_view_holding(key) : std::nullopt)
        text += " from this view, but the " + *view + " holds it: import the registry file with " +
                system::registry_import_switch() + " for this kxcpu";
    return text;
}

// Why a value that discovery needs was not read, in words.
std::string value_problem(const ValueReading& reading, std::u16string_view key,
                          std::u16string_view value, bool machine) {
    const std::string named = "the value " + quoted(value) + " of key " + quoted(key);
    switch (reading.problem) {
    case ValueProblem::MissingKey: return missing_key(key, machine);
    case ValueProblem::MissingValue: return named + " is missing";
    case ValueProblem::TooLong:
        return named + " is longer than the " + std::to_string(kx::bridge::kFixedBufferCharacters) +
               " characters the plug-in reads; install the libraries under a shorter path and name it there";
    case ValueProblem::OutOfMemory: return named + " cannot be read: out of memory";
    case ValueProblem::Unreadable: return named + " cannot be read (the registry failed)";
    case ValueProblem::None: break;
    }
    return {};
}

// Why discovery stopped at this block, in words; empty when it did not.
std::string location_problem(const LibraryLocation& location, const GeneratorKey& key, bool machine) {
    if (!location.install_path.read())
        return value_problem(location.install_path, kCurrentVersionKey, kInstallPathValue, machine);
    if (!location.name->read()) return value_problem(*location.name, key.key, kGeneratorNameValue, machine);
    return {};
}

// The plug-in takes an expandable string as it stands: a %VARIABLE% in
// InstallPath names a folder of that very name.
std::string unexpanded_variable(const ValueReading& install_path) {
    if (install_path.type != KX_REG_EXPAND_SZ || install_path.text.find(u'%') == std::u16string::npos) return {};
    return "; InstallPath is an expandable string (REG_EXPAND_SZ) whose variables are not expanded: the plug-in "
           "reads " + quoted(std::u16string_view(install_path.text)) + " as written, so write the folder itself (a REG_SZ value)";
}

// kxcpu's own reading ran out of memory: that ends the run, rather than
// show a value or a library as missing.
const ValueReading& read_or_throw(const ValueReading& reading) {
    if (reading.problem == ValueProblem::OutOfMemory) throw std::bad_alloc();
    return reading;
}

// Loads the library from the path exactly as the plug-in forms it.
void try_load(GeneratorEntry& entry, const std::u16string& formed_path) {
    if (kx::Module(kx_module_load(formed_path.c_str()))) {
        entry.loads = true;
        return;
    }
    const std::string why = kx_module_last_error();
    throw_if_out_of_memory(why);
    entry.problem = !path_exists(entry.path) ? "the file " + entry.path + " does not exist"
                                             : "the file " + entry.path + " cannot be loaded: " + why;
}

bool readable(const std::string& file) {
    errno = 0;
    if (std::ifstream(path_from_utf8(file)).good()) return true;
    // The stream's buffer could not be had: that is no missing file.
    if (errno == ENOMEM) throw std::bad_alloc();
    return false;
}

// A file beside file that does not exist yet: file-generated.reg, or with a
// number when that exists too.
std::string new_file_beside(const std::string& file) {
    const std::filesystem::path path = path_from_utf8(file);
    const std::string stem = utf8_from_path(path.parent_path() / path.stem());
    std::string candidate = stem + "-generated.reg";
    for (int n = 2; path_exists(candidate) && n < 100; ++n) candidate = stem + "-generated-" + std::to_string(n) + ".reg";
    return candidate;
}

// The exact command that registers this tree's reference generator for the
// registry in use, or what stands in its way. A registry file the user named
// that exists is theirs: the command writes a new one, never over it (the
// install's default file is the tree's, rewritten for a moved tree).
std::string how_to_register(const RegistryReport& report) {
    const std::string other = "or name a registry file that names an installed generator with --registry FILE or "
                              "KX_REGISTRY";
    const bool machine = report.kind == KX_REGISTRY_MACHINE;
    const bool existing_file = report.kind == KX_REGISTRY_FILE && report.source_readable && report.named;
    const std::string target = machine ? std::string("kxcpu.reg") : existing_file ? new_file_beside(report.source)
                                                                                  : report.source;
    const std::string command = registry_write_command(target);
    if (command.empty())
        return "This kxcpu's tree holds no reference generator (CodeGenerator/" KXCPU_GENERATOR_FILE_NAME
               "): install it, " + other;
    if (machine)
        return "Register the generator of this folder as an administrator: `" + command + " && reg import kxcpu.reg " +
               system::registry_import_switch() + "`, " + other;
    if (existing_file)
        return "Correct " + report.source + ", or register the generator of this tree in a new file, `" + command +
               "`, and name that file with --registry or KX_REGISTRY; " + other;
    return "Register the generator of this tree: `" + command + "`, " + other;
}

void read_skipped_lines(RegistryReport& report) {
    report.skipped_count = kx_registry_skipped_lines(nullptr, 0);
    report.skipped.resize(std::min<std::size_t>(report.skipped_count, KX_REGISTRY_SKIPPED_LINES_KEPT));
    report.skipped.resize(std::min(report.skipped.size(),
                                   kx_registry_skipped_lines(report.skipped.data(), report.skipped.size())));
    for (std::size_t i = 0; i < report.skipped.size(); ++i) {
        const char* file = kx_registry_skipped_line_file(i);
        report.skipped_files.emplace_back(file != nullptr ? file : "");
    }
}

// The file or fragment of a .reg store a value came from; "" when it is not
// known (the machine's registry).
std::string value_file(std::u16string_view key, std::u16string_view name) {
    const std::u16string key_path(key);
    const std::u16string value_name(name);
    kx_reg_key opened = nullptr;
    const long open = kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, key_path.c_str(), &opened);
    if (open == KX_REG_OUT_OF_MEMORY) throw std::bad_alloc();
    if (open != KX_REG_OK) return {};
    const kx::RegKey owned(opened);
    const char* file = kx_reg_value_file(opened, value_name.c_str());
    return file != nullptr ? file : "";
}

// A key or value that is not there, where a skipped line may say why.
bool missing(const GeneratorEntry& entry) { return !entry.loads && !entry.name; }

}  // namespace

void select_registry(const std::string& file) {
    if (file.empty()) return;
    if (kx_registry_use_file(file.c_str()) == 0) return;
    // Why the platform refused it: the same read tells (and throws) what is wrong with the file.
    read_file_contents(file, KX_REGISTRY_FILE_MAX_BYTES, "the registry file");
    throw SetupError("the registry file " + file + " cannot be read: out of memory");
}

RegistryReport read_registry_report() {
    RegistryReport report;
    // Shown whatever its length; discovery below reads it as the plug-in does.
    const ValueReading install = read_or_throw(kx::bridge::read_machine_value(
        kCurrentVersionKey.data(), kInstallPathValue.data(), kx::bridge::ValueRead::SizedBuffer));
    // The platform picks its default file on first use: ask after reading.
    const char* source = kx_registry_source();
    report.source = source != nullptr ? source : "";
    report.kind = kx_registry_kind();
    report.source_readable = report.kind != KX_REGISTRY_FILE || readable(report.source);
    if (install.read()) report.install_path = utf16_to_utf8(install.text);
    report.install_path_file = value_file(kCurrentVersionKey, kInstallPathValue);
    read_skipped_lines(report);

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
        const LibraryLocation location = kx::bridge::locate_library(entry.key->kind);
        read_or_throw(location.install_path);
        if (location.name) read_or_throw(*location.name);
        entry.read = location.name.has_value();
        if (!location.found()) {
            stopped = location_problem(location, *entry.key, report.kind == KX_REGISTRY_MACHINE);
            entry.problem = entry.read ? stopped : "not read: " + stopped;
            continue;
        }
        entry.name = utf16_to_utf8(location.name->text);
        entry.name_file = value_file(entry.key->key, kGeneratorNameValue);
        const std::u16string formed_path = location.path();
        entry.path = as_path(utf16_to_utf8(formed_path));
        try_load(entry, formed_path);
        if (!entry.loads) entry.problem += unexpanded_variable(location.install_path);
    }
    return report;
}

std::vector<std::string> skipped_lines_shown(const RegistryReport& report) {
    const std::string file = report.source.empty() ? std::string("(in-memory store)") : report.source;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < report.skipped.size(); ++i) {
        const std::string& in = i < report.skipped_files.size() && !report.skipped_files[i].empty()
                                    ? report.skipped_files[i]
                                    : file;
        shown.push_back(in + ":" + std::to_string(report.skipped[i].line) + ": skipped: " + report.skipped[i].reason);
    }
    if (report.skipped_count > report.skipped.size())
        shown.push_back(file + ": " + std::to_string(report.skipped_count - report.skipped.size()) +
                        " more lines skipped");
    return shown;
}

std::string registry_setup(const RegistryReport& report) {
    for (const GeneratorEntry& entry : report.generators)
        if (!entry.name) return "not set up: " + entry.problem;
    return "set up";
}

bool uses_reference_generator(const RegistryReport& report, GeneratorKind kind) {
    const GeneratorEntry& entry = report.generators[static_cast<std::size_t>(kind)];
    return entry.name == std::string_view(KXCPU_GENERATOR_FILE_NAME);
}

void require_generator(const RegistryReport& report, GeneratorKind kind) {
    const GeneratorEntry& entry = report.generators[static_cast<std::size_t>(kind)];
    if (entry.loads) return;
    const std::string fix = how_to_register(report);
    if (report.kind == KX_REGISTRY_FILE && !report.source_readable) {
        const std::string how = kx::platform::environment::variable("KX_REGISTRY") ? "named by KX_REGISTRY"
                                                                                  : "the default of libkxplatform";
        throw SetupError("the registry file " + report.source + " (" + how + ") was not found. " +
                         fix);
    }
    const std::string where = report.kind == KX_REGISTRY_MACHINE ? "the registry " + report.source
                              : report.source.empty()            ? "the in-memory registry"
                                                                 : "the registry file " + report.source;
    std::string message = "the " + std::string(entry.key->label) +
                          " code generator library, which the CPU type selects, cannot be used: " + entry.problem +
                          " (in " + where + "). " + fix;
    // The line that should have held the missing value may be among them.
    if (missing(entry))
        for (const std::string& line : skipped_lines_shown(report)) (message += '\n') += line;
    throw SetupError(message);
}

}  // namespace kxcli
