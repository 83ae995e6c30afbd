#include "commands/registry_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "output/atomic_file.hpp"
#include "commands.hpp"
#include "options.hpp"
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

// The library each generator key names: --generator for the main key and,
// unless named apart, the PKT and TL keys; without it the reference
// generator. A name is a file in CodeGenerator/, as the plug-in appends it.
struct GeneratorNames {
    std::string main;
    std::string pkt;
    std::string tl;
};

GeneratorNames generator_names(const RegistryFileOptions& options) {
    GeneratorNames names;
    names.main = options.generator.empty() ? std::string(KXCPU_GENERATOR_FILE_NAME) : options.generator;
    names.pkt = options.pkt_generator.empty() ? names.main : options.pkt_generator;
    names.tl = options.tl_generator.empty() ? names.main : options.tl_generator;
    for (const std::string* name : {&names.main, &names.pkt, &names.tl})
        if (name->find_first_of("/\\") != std::string::npos || *name == "." || *name == "..")
            throw UsageError("a code generator library is named by its file name in CodeGenerator/, not by a path: " +
                             *name);
    return names;
}

// The template's sections, each with the generator name of its key.
void substitute_generators(std::string& text, const GeneratorNames& names) {
    std::string out;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t next = text.find("\n[", start);
        const std::size_t end = next == std::string::npos ? text.size() : next + 1;
        std::string section = text.substr(start, end - start);
        const std::string_view header = std::string_view(section).substr(0, section.find('\n'));
        substitute(section, "KX_REG_GENERATOR_NAME",
                   header.ends_with("PKT]") ? names.pkt : header.ends_with("TL]") ? names.tl : names.main);
        out += section;
        start = end;
    }
    text = std::move(out);
}

// The registry file's bytes for an InstallPath.
std::string registry_file_text(const std::string& install_path, const GeneratorNames& names) {
    std::string text(kRegistryTemplate);
    substitute(text, "KX_REG_INSTALL_PATH", install_path);
    substitute_generators(text, names);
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
    const GeneratorNames names = generator_names(options.registry_file);
    const std::string install_path = install_path_for(tree.generator_folder);
    const std::string text = registry_file_text(install_path, names);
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
    const std::filesystem::path folder = path_from_utf8(tree.generator_folder) / "CodeGenerator";
    for (const std::string* name : {&names.main, &names.pkt, &names.tl}) {
        if (name != &names.main && *name == names.main) continue;
        const std::string library = utf8_from_path(folder / path_from_utf8(*name));
        std::error_code error;
        if (!std::filesystem::exists(path_from_utf8(library), error))
            print_message("warning: " + library + " does not exist: the registry names it all the same");
    }
    const std::string main = utf8_from_path(folder / path_from_utf8(names.main));
    const std::string keys = names.pkt == names.main && names.tl == names.main
                                 ? main + " under the main, PKT and TL generator keys"
                                 : main + " under the main generator key, " + names.pkt + " under PKT and " +
                                       names.tl + " under TL";
    const std::string written = file + ": InstallPath " + install_path + ", with " + keys + "\n";
    if (!system::write_text(system::kStandardOutput, written))
        throw SetupError(std::string("writing the output failed: ") + std::strerror(errno));
    return kAllConverted;
}

}  // namespace kxcli
