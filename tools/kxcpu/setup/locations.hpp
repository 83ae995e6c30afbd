// Where kxcpu finds the plug-in when it is not told.
#ifndef KXCPU_CLI_LOCATIONS_HPP
#define KXCPU_CLI_LOCATIONS_HPP

#include <string>

namespace kxcli {

inline constexpr const char* kPluginEnvironmentVariable = "KXCPU_PLUGIN";
inline constexpr const char* kPluginFileName = KXCPU_PLUGIN_FILE_NAME;

// The directory of the running program; empty when it cannot be told.
std::string executable_directory();

// The plug-in to load: the path given (--plugin), else $KXCPU_PLUGIN, else
// the plug-in in the library folder of the program (the configured libdir
// relative to the bindir, or ../lib in a build tree; the program's own
// folder on Windows). A path that was named but
// does not exist is not replaced by the next one. Throws SetupError listing
// where it looked.
std::string find_plugin(const std::string& given);

}  // namespace kxcli

#endif  // KXCPU_CLI_LOCATIONS_HPP
