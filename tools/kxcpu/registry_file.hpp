// kxcpu registry --write: the .reg file that registers the reference code
// generator library of an install tree under the three generator keys. It
// is byte for byte the file cmake --install writes for that tree: the same
// template (codegen/cmake/kxcpu.reg.in), the same InstallPath, the same
// line ends, the same warning when InstallPath is longer than the plug-in
// reads.
#ifndef KXCPU_CLI_REGISTRY_FILE_HPP
#define KXCPU_CLI_REGISTRY_FILE_HPP

#include <string>

namespace kxcli {

// InstallPath for the folder that holds CodeGenerator/: the folder and a
// backslash, as the plug-in appends "CodeGenerator\<name>" to it ("/usr/lib/kxcpu/\",
// "C:\Program Files\kxcpu\").
std::string install_path_for(const std::string& folder);

// The registry file's text for an InstallPath.
std::string registry_file_text(const std::string& install_path);

// The command line that writes file for the tree of the running kxcpu, as
// a user types it; empty when this tree has no reference generator.
std::string registry_write_command(const std::string& file);

}  // namespace kxcli

#endif  // KXCPU_CLI_REGISTRY_FILE_HPP
