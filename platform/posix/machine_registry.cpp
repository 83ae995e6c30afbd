// There is no machine registry here. The default registry is kxcpu.reg in
// the directory of this library, which the build tree (or a tree laid out by
// hand) keeps there; without it, the registry of the install this library is
// part of, in that install's sysconfdir: /etc/kxcpu/ for a library under
// /usr, /usr/local/etc/kxcpu/ under /usr/local (a multiarch libdir adds the
// architecture's folder: /etc/kxcpu/x86_64-linux-gnu/kxcpu.reg).
#include "machine_registry.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <string_view>

#include "kxplatform.h"

namespace kx::platform::machine_registry {
namespace {

constexpr const char* kDefaultFileName = "kxcpu.reg";
// Relative to the prefix (absolute when configured so), from the build.
constexpr std::string_view kInstallLibdir = KXPLATFORM_INSTALL_LIBDIR;
constexpr std::string_view kInstallSysconfdir = KXPLATFORM_INSTALL_SYSCONFDIR;
constexpr std::string_view kInstallRegistry = KXPLATFORM_INSTALL_REGISTRY;

// The directory of the file this library was loaded from.
std::string library_directory() {
    static const char anchor = 0;
    Dl_info info{};
    if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return ".";
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool is_file(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The sysconfdir of an install under prefix ("" for /), by the rule
// GNUInstallDirs applies (kx_sysconfdir in KxRegistryFile.cmake, which
// places the file at install time).
std::string sysconfdir(std::string_view prefix) {
    const std::string relative(kInstallSysconfdir);
    if (relative.starts_with('/')) return relative;
    if (prefix.empty() || prefix == "/usr") return "/" + relative;
    const std::string_view opt = "/opt/";
    if (prefix.starts_with(opt) && prefix.size() > opt.size() && prefix.find('/', opt.size()) == std::string_view::npos)
        return "/" + relative + std::string(prefix);
    return std::string(prefix) + "/" + relative;
}

// The install's registry file when the library lies in an install's
// libdir (<prefix>/<libdir>); nothing otherwise.
std::optional<std::string> install_registry(const std::string& directory) {
    // A program's RUNPATH makes it $ORIGIN/../lib/...: "/usr/bin/../lib/x86_64-linux-gnu".
    const std::string normal = std::filesystem::path(directory).lexically_normal().string();
    const std::string_view dir = normal;
    if (kInstallLibdir.starts_with('/') || !dir.ends_with(kInstallLibdir)) return std::nullopt;
    std::string_view prefix = dir.substr(0, dir.size() - kInstallLibdir.size());
    if (!prefix.empty() && !prefix.ends_with('/')) return std::nullopt;  // ".../xlib/x86_64-linux-gnu"
    while (prefix.ends_with('/')) prefix.remove_suffix(1);
    return sysconfdir(prefix) + "/" + std::string(kInstallRegistry);
}

}  // namespace

// A file that is missing in both places is named by the one the host should
// write: the install's when the library is installed, else the one beside it.
std::optional<std::string> default_file() {
    const std::string directory = library_directory();
    std::string beside = directory + "/" + kDefaultFileName;
    if (is_file(beside)) return beside;
    if (std::optional<std::string> installed = install_registry(directory)) return installed;
    return beside;
}

const char* description() noexcept { return "no machine registry"; }

long open(Key, const char16_t*, Key*) noexcept { return KX_REG_NOT_FOUND; }
long query(Key, const char16_t*, std::uint32_t*, void*, std::uint32_t*) noexcept { return KX_REG_NOT_FOUND; }
long close(Key) noexcept { return KX_REG_INVALID_HANDLE; }

}  // namespace kx::platform::machine_registry
