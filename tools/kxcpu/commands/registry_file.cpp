#include "commands/registry_file.hpp"

#include <cerrno>
#include <cstring>

#include "output/atomic_file.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "bridge/registry_value.hpp"
#include "setup/install_tree.hpp"
#include "messages.hpp"
#include "output/output_buffer.hpp"
#include "registry_template.hpp"
#include "system/system.hpp"
#include "text/utf8_path.hpp"
#include "text/wide_text.hpp"

namespace kxcli {
namespace {

// What configure_file does with @NAME@, on the value escaped for a quoted
// .reg string.
void substitute(std::string& text, std::string_view name, std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    std::string marker(1, '@');
    marker.append(name).push_back('@');
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + escaped.size()))
        text.replace(at, marker.size(), escaped);
}

void warn_if_too_long(const std::string& file, const std::string& install_path, const std::string& root) {
    const std::size_t length = utf8_to_utf16(install_path).size();
    if (length <= kx::bridge::kFixedBufferCharacters) return;
    print_message("warning: " + file + ": its InstallPath " + install_path + " has " + std::to_string(length) +
                  " characters, but the plug-in reads at most " +
                  std::to_string(kx::bridge::kFixedBufferCharacters) +
                  ": with this registry no host finds the code generator library (kxcpu says so and stops). "
                  "Install under a shorter path, or name the tree by a shorter path with --install-root (a "
                  "symbolic link to " + root + " will do).");
}

// InstallPath for the folder that holds CodeGenerator/: the folder and a
// backslash, as the plug-in appends "CodeGenerator\<name>" to it.
std::string install_path_for(const std::string& folder) {
    std::string path = folder;
    if (kWindowsRegistryFile) {
        while (!path.empty() && path.back() == '\\') path.pop_back();
        path.push_back('\\');
    } else {
        path.append("/\\");
    }
    return path;
}

// The registry file's bytes for an InstallPath.
std::string registry_file_text(const std::string& install_path) {
    std::string text(kRegistryTemplate);
    substitute(text, "KX_REG_INSTALL_PATH", install_path);
    substitute(text, "KX_REG_GENERATOR_NAME", KXCPU_GENERATOR_FILE_NAME);
    if (!kWindowsRegistryFile) return text;
    // As regedit writes it: reg import reads UTF-16LE with a byte order mark
    // whatever the code page, and the lines of a Windows text file.
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : utf8_to_utf16(crlf)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

std::string registry_write_command(const std::string& file) {
    const InstallTree tree = install_tree({});
    if (!tree.has_generator) return {};
    const std::string shown = utf8_from_path(path_from_utf8(file).lexically_normal());
    return system::command_word(system::executable_path()) + " registry --write " + system::command_word(shown);
}

int run_registry(const CommandOptions& options) {
    const std::string& file = options.registry_file.write;
    const InstallTree tree = install_tree(options.registry_file.install_root);
    if (tree.root.empty())
        throw SetupError("the folder of the kxcpu program cannot be told; name the install tree with --install-root DIR");
    const std::string install_path = install_path_for(tree.generator_folder);
    const std::string text = registry_file_text(install_path);
    // A registry that works stays as it is until the new one is written whole.
    AtomicFile registry(file, "the registry file");
    {
        OutputBuffer out(registry.fd());
        out.append(text);
        try {
            out.flush();
        } catch (const SetupError& error) {
            throw SetupError("the registry file " + file + " cannot be written: " + error.what());
        }
    }
    registry.commit();
    warn_if_too_long(file, install_path, tree.root);
    if (!tree.has_generator)
        print_message("warning: " + tree.generator + " does not exist: the registry names it all the same");
    const std::string written =
        file + ": InstallPath " + install_path + ", with " + tree.generator + " under the main, PKT and TL generator keys\n";
    if (!system::write_text(system::kStandardOutput, written))
        throw SetupError(std::string("writing the output failed: ") + std::strerror(errno));
    return kAllConverted;
}

}  // namespace kxcli
