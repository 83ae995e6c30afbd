// The registry the plug-in will read, and what it says about the code
// generator libraries: read the way the plug-in reads it, so that kxcpu can
// say what is missing before any conversion answers 0x4000004.
#ifndef KXCPU_CLI_REGISTRY_REPORT_HPP
#define KXCPU_CLI_REGISTRY_REPORT_HPP

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "setup/generator_selection.hpp"
#include "kxplatform.h"

namespace kxcli {

struct GeneratorEntry {
    const GeneratorKey* key = nullptr;
    bool read = false;               // false: discovery stopped before this key
    std::optional<std::string> name; // CodeGeneratorName; nullopt when it could not be read
    std::string path;                // InstallPath + "CodeGenerator\" + name, with '/'
    bool loads = false;
    std::string problem;             // why it is not used, in words; empty when it loads
    std::string name_file;           // the file or fragment CodeGeneratorName came from; "" when not known
};

struct RegistryReport {
    int kind = KX_REGISTRY_UNCHOSEN; // kx_registry_kind()
    std::string source;     // the registry file, "" for an in-memory store, the view of the machine's registry
    bool source_readable = false;
    // Named by --registry or KX_REGISTRY: the user's file, not the install's.
    bool named = false;
    std::optional<std::string> install_path;
    std::string install_path_file; // the file or fragment it came from; "" when not known
    std::array<GeneratorEntry, 3> generators; // main, PKT, TL
    // The lines of a .reg store the platform could not read: the first
    // KX_REGISTRY_SKIPPED_LINES_KEPT, and how many there were.
    std::vector<kx_reg_skipped_line> skipped;
    std::vector<std::string> skipped_files; // the file or fragment of each
    std::size_t skipped_count = 0;
};

// "FILE:LINE: reason" for each skipped line, and how many more there were.
std::vector<std::string> skipped_lines_shown(const RegistryReport& report);

// Makes the platform read file (before any CPU object exists); an empty name
// keeps the platform's default. Throws SetupError when the file cannot be read.
void select_registry(const std::string& file);

// Reads the registry the platform uses now, and tries to load each library.
RegistryReport read_registry_report();

// "set up" when the registry names a library under every generator key,
// else what it lacks first.
std::string registry_setup(const RegistryReport& report);

// Whether the library of that kind is the reference code generator library.
bool uses_reference_generator(const RegistryReport& report, GeneratorKind kind);

// Throws SetupError saying what is missing, and how to fix it, when the
// library of that kind cannot be used.
void require_generator(const RegistryReport& report, GeneratorKind kind);

}  // namespace kxcli

#endif  // KXCPU_CLI_REGISTRY_REPORT_HPP
