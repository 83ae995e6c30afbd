#include "registry_files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "kxplatform.h"
#include "reg_parser.hpp"

namespace kx::platform {
namespace {

// A folder of fragments holds a few; one that holds thousands is not one.
constexpr std::size_t kMaxFragments = 1000;

std::filesystem::path path_of(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The fragments' paths in the byte order of their names (UTF-8).
std::vector<std::string> fragments_of(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::path folder;
    try {
        folder = path_of(path + ".d");
    } catch (const std::filesystem::filesystem_error&) {
        return names;
    }
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& entry = entries->path();
        // Whatever is named so, a folder too: one that cannot be read says so.
        if (entry.extension() != ".reg") continue;
        names.push_back(utf8_of(entry.filename()));
        if (names.size() == kMaxFragments) break;
    }
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name = utf8_of(folder / path_of(name));
    return names;
}

}  // namespace

std::optional<std::string> read_registry_file(const std::string& path) {
    std::filesystem::path name;
    try {
        name = path_of(path);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;  // a name the system cannot take (on Windows, text that is not UTF-8)
    }
    std::ifstream file(name, std::ios::binary);
    if (!file) return std::nullopt;
    std::string contents;
    char chunk[16384];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        contents.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (contents.size() > KX_REGISTRY_FILE_MAX_BYTES) return std::nullopt;
    }
    if (file.bad()) return std::nullopt;
    return contents;
}

std::shared_ptr<const RegistryStore> read_registry_files(const std::string& path, std::string_view contents) {
    auto store = std::make_shared<RegistryStore>();
    read_reg_text(contents, *store, store->add_file(path));
    for (const std::string& fragment : fragments_of(path)) {
        const std::uint32_t file = store->add_file(fragment);
        if (const std::optional<std::string> text = read_registry_file(fragment)) {
            read_reg_text(*text, *store, file);
        } else {
            store->add_skipped({0, "a fragment that cannot be read, or is larger than 16 MiB", file});
        }
    }
    return store;
}

}  // namespace kx::platform
