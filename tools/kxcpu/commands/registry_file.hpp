// kxcpu registry --write: the .reg file that registers the reference code
// generator library of an install tree under the three generator keys. It
// is byte for byte the file cmake --install writes for that tree: the same
// template (codegen/cmake/kxcpu.reg.in), the same InstallPath, the same
// line ends and encoding, the same warning when InstallPath is longer than the plug-in
// reads.
#ifndef KXCPU_CLI_REGISTRY_FILE_HPP
#define KXCPU_CLI_REGISTRY_FILE_HPP

#include <string>

namespace kxcli {

// The command line that writes file for the tree of the running kxcpu, as
// a user types it; empty when this tree has no reference generator.
std::string registry_write_command(const std::string& file);

}  // namespace kxcli

#endif  // KXCPU_CLI_REGISTRY_FILE_HPP
