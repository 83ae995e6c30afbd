#include "setup/install_tree.hpp"

#include <filesystem>

#include "setup/locations.hpp"
#include "text/utf8_path.hpp"

namespace kxcli {
namespace {

// The layouts that put the generator below a folder of the root: an install
// (KXCPU_INSTALL_GENERATOR_ROOT, relative to the prefix; "." on Windows),
// then the build tree, whose libraries are in lib/.
constexpr const char* kGeneratorFolders[] = {KXCPU_INSTALL_GENERATOR_ROOT, "lib"};

std::filesystem::path normal(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::filesystem::path normal = (error ? path : absolute).lexically_normal();
    // "/opt/kxcpu/" and "/opt/kxcpu" name one folder; keep the form without the separator.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

}  // namespace

InstallTree install_tree(const std::string& root) {
    InstallTree tree;
    if (root.empty()) {
        const std::string program_folder = executable_directory();
        if (program_folder.empty()) return tree;
        tree.root = utf8_from_path(normal(path_from_utf8(program_folder) / KXCPU_RELATIVE_PREFIX));
    } else {
        tree.root = utf8_from_path(normal(path_from_utf8(root)));
    }
    for (const char* folder : kGeneratorFolders) {
        const std::filesystem::path candidate = normal(path_from_utf8(tree.root) / folder);
        const std::string generator = utf8_from_path(candidate / "CodeGenerator" / KXCPU_GENERATOR_FILE_NAME);
        if (tree.generator_folder.empty() || path_exists(generator)) {
            tree.generator_folder = utf8_from_path(candidate);
            tree.generator = generator;
            tree.has_generator = path_exists(generator);
        }
        if (tree.has_generator) break;
    }
    return tree;
}

}  // namespace kxcli
