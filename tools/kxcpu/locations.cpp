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
    const std::string directory = executable_directory();
    const std::string beside =
        directory.empty()
            ? std::string()
            : (std::filesystem::path(directory) / ".." / "lib" / kPluginFileName).lexically_normal().string();
    if (beside.empty() || !exists(beside))
        not_found("--plugin (not given), $" + std::string(kPluginEnvironmentVariable) + " (not set), " +
                  (beside.empty() ? std::string("../lib beside the program (its directory is unknown)")
                                  : beside + " (no such file)"));
    return beside;
}

}  // namespace kxcli
