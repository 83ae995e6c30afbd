#include "setup/versions.hpp"

#include <cerrno>
#include <new>
#include <optional>

#include "conform/library_symbols.hpp"
#include "exit_status.hpp"
#include "kxplatform.h"
#include "setup/locations.hpp"

namespace kxcli {

std::string library_version(const std::string& path) {
    errno = 0;
    if (std::optional<std::string> version = conform::read_library_version(path)) return *version;
    // The file's reading ran out of memory: that says nothing of the file.
    if (errno == ENOMEM) throw std::bad_alloc();
    return "unknown (the file carries no version)";
}

std::string version_report() {
    std::string report = "kxcpu " KXCPU_VERSION "\nplatform ";
    report += kx_platform_version();
    try {
        const std::string plugin = find_plugin({});
        report += "\nplug-in " + library_version(plugin) + " (" + plugin + ")";
    } catch (const SetupError& error) {
        report += "\nplug-in not found: ";
        report += error.what();
    }
    const RegistryReport registry = read_registry_report();
    const GeneratorEntry& main = registry.generators[static_cast<std::size_t>(GeneratorKind::Main)];
    if (main.loads)
        report += "\ngenerator " + library_version(main.path) + " (" + main.path + ", the main library)";
    else
        report += "\ngenerator not found: " + main.problem;
    return report;
}

}  // namespace kxcli
