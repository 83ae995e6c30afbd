#include "setup/locations.hpp"

#include <filesystem>
#include <optional>
#include <system_error>

#include "environment.hpp"
#include "exit_status.hpp"
#include "system/system.hpp"
#include "text/utf8_path.hpp"

namespace kxcli {
namespace {

[[noreturn]] void not_found(const std::string& looked) {
    throw SetupError("the plug-in " + std::string(kPluginFileName) + " was not found; looked at " + looked +
                     ". Build the project (it puts the plug-in where the kxcpu of the build tree finds it), "
                     "or name it with --plugin PATH or the environment variable " + kPluginEnvironmentVariable);
}

}  // namespace

std::string executable_directory() {
    const std::string self = system::executable_path();
    return self.empty() ? std::string() : utf8_from_path(path_from_utf8(self).parent_path());
}

std::string find_plugin(const std::string& given) {
    if (!given.empty()) {
        if (!path_exists(given)) not_found(given + " (--plugin: no such file)");
        return given;
    }
    if (const std::optional<std::string> named = kx::platform::environment::variable(kPluginEnvironmentVariable)) {
        if (!path_exists(*named)) not_found(*named + " ($" + kPluginEnvironmentVariable + ": no such file)");
        return *named;
    }
    // An installed tree keeps the plug-in in its private folder below the
    // libdir; the build tree in lib/ beside bin/.
    const std::string directory = executable_directory();
    if (directory.empty()) {
        not_found("--plugin (not given), $" + std::string(kPluginEnvironmentVariable) +
                  " (not set), the library folder beside the program (its directory is unknown)");
    }
    std::string looked;
    for (const char* relative : {KXCPU_RELATIVE_PLUGINDIR, "../lib"}) {
        const std::string candidate =
            utf8_from_path((path_from_utf8(directory) / relative / kPluginFileName).lexically_normal());
        if (path_exists(candidate)) return candidate;
        if (looked.find(candidate) == std::string::npos) looked += ", " + candidate + " (no such file)";
    }
    not_found("--plugin (not given), $" + std::string(kPluginEnvironmentVariable) + " (not set)" + looked);
}

}  // namespace kxcli
