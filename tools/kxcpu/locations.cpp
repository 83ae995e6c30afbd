#include "locations.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "exit_status.hpp"

namespace kxcli {
namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

[[noreturn]] void not_found(const std::string& looked) {
    throw SetupError("the plug-in " + std::string(kPluginFileName) + " was not found; looked at " + looked +
                     ". Build the project (it puts the plug-in into <build>/lib beside <build>/bin/kxcpu), "
                     "or name it with --plugin PATH or the environment variable " + kPluginEnvironmentVariable);
}

}  // namespace

std::string executable_directory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

std::string find_plugin(const std::string& given) {
    if (!given.empty()) {
        if (!exists(given)) not_found(given + " (--plugin: no such file)");
        return given;
    }
    const char* named = std::getenv(kPluginEnvironmentVariable);
    if (named != nullptr && *named != '\0') {
        if (!exists(named)) not_found(std::string(named) + " ($" + kPluginEnvironmentVariable + ": no such file)");
        return named;
    }
    // The build tree keeps lib/ beside bin/; an installed tree has the
    // libdir it was configured with.
    const std::string directory = executable_directory();
    if (directory.empty()) {
        not_found("--plugin (not given), $" + std::string(kPluginEnvironmentVariable) +
                  " (not set), the library folder beside the program (its directory is unknown)");
    }
    std::string looked;
    for (const char* relative : {KXCPU_RELATIVE_LIBDIR, "../lib"}) {
        const std::string candidate =
            (std::filesystem::path(directory) / relative / kPluginFileName).lexically_normal().string();
        if (exists(candidate)) return candidate;
        if (looked.find(candidate) == std::string::npos) looked += ", " + candidate + " (no such file)";
    }
    not_found("--plugin (not given), $" + std::string(kPluginEnvironmentVariable) + " (not set)" + looked);
}

}  // namespace kxcli
