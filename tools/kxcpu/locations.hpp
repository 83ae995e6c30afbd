// Where kxcpu finds the plug-in when it is not told.
#ifndef KXCPU_CLI_LOCATIONS_HPP
#define KXCPU_CLI_LOCATIONS_HPP

#include <string>

namespace kxcli {

inline constexpr const char* kPluginEnvironmentVariable = "KXCPU_PLUGIN";
inline constexpr const char* kPluginFileName = "libKXCPU_PLC_VA.so";

// The directory of the running program; empty when it cannot be told.
std::string executable_directory();

// The plug-in to load: the path given (--plugin), else $KXCPU_PLUGIN, else
// ../lib/libKXCPU_PLC_VA.so beside the program. A path that was named but
// does not exist is not replaced by the next one. Throws SetupError listing
// where it looked.
std::string find_plugin(const std::string& given);

}  // namespace kxcli

#endif  // KXCPU_CLI_LOCATIONS_HPP
