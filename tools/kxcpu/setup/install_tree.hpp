// The install tree kxcpu belongs to, or one named by its root: the folder
// the registry's InstallPath names there, the one that holds
// CodeGenerator/ with the reference code generator library.
#ifndef KXCPU_CLI_INSTALL_TREE_HPP
#define KXCPU_CLI_INSTALL_TREE_HPP

#include <string>

namespace kxcli {

struct InstallTree {
    std::string root;             // the prefix; on Windows the folder of kxcpu.exe
    std::string generator_folder; // what InstallPath names: <libdir>/kxcpu, the build tree's lib/, or the root on Windows
    std::string generator;        // generator_folder/CodeGenerator/<the reference generator>
    bool has_generator = false;   // that file exists
};

// root: the tree's root; empty for the tree of the running kxcpu (then empty
// too when the program's folder cannot be told).
InstallTree install_tree(const std::string& root);

}  // namespace kxcli

#endif  // KXCPU_CLI_INSTALL_TREE_HPP
